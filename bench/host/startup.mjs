// Start-to-painted-sign-in time and idle memory of the Staff Host beside the
// same console in Chromium's app mode. Run by run.sh inside its display and
// D-Bus session. Prints figures; asserts nothing.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

const env = process.env;
const ROUNDS = Number(env.ROUNDS ?? 3);
const IDLE_MS = Number(env.IDLE_SECONDS ?? 10) * 1000;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const contenders = [
  { name: 'Staff Host (WebKitGTK)', command: env.HOST_BIN, args: [] },
  {
    name: 'Chromium --app',
    command: 'chromium',
    args: ['--app=http://127.0.0.1:8787/', `--user-data-dir=${env.BENCH_WORK}/chromium-profile`, '--no-sandbox',
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--window-size=1280,800'],
  },
];

function quiet(command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
}

function descendants(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree;
}

function memoryOf(root) {
  let pss = 0, rss = 0;
  const pids = descendants(root);
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]);
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]);
    } catch {
      // ended meanwhile
    }
  }
  return { processes: pids.length, pssMiB: pss / 1024, rssMiB: rss / 1024 };
}

// The largest visible window of the process tree.
function windowOf(pids) {
  const ids = quiet('xdotool', ['search', '--onlyvisible', '--name', '.*']).split('\n').filter(Boolean);
  let best = null, bestArea = 0;
  for (const id of ids) {
    if (!pids.includes(Number(quiet('xdotool', ['getwindowpid', id])))) continue;
    const [w, h] = quiet('xdotool', ['getwindowgeometry', id]).match(/Geometry: (\d+)x(\d+)/)?.slice(1).map(Number) ?? [0, 0];
    if (w * h > bestArea) [best, bestArea] = [id, w * h];
  }
  return best;
}

// A blank or background-only window has a handful of colours; a drawn form
// with anti-aliased text has many.
function distinctColours(id) {
  let raw;
  try {
    raw = execFileSync('import', ['-silent', '-window', id, '-depth', '8', 'rgb:-'], { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20 });
  } catch {
    return 0;
  }
  const colours = new Set();
  for (let i = 0; i + 2 < raw.length; i += 3 * 7) colours.add((raw[i] << 16) | (raw[i + 1] << 8) | raw[i + 2]);
  return colours.size;
}

async function measure(contender) {
  const started = performance.now();
  const child = spawn(contender.command, contender.args, { stdio: 'ignore', env });
  let painted = null;
  while (performance.now() - started < 60000) {
    const id = windowOf(descendants(child.pid));
    if (id && distinctColours(id) >= 24) {
      painted = performance.now() - started;
      break;
    }
    await sleep(20);
  }
  await sleep(IDLE_MS);
  const memory = memoryOf(child.pid);
  const tree = descendants(child.pid);
  child.kill('SIGTERM');
  await sleep(1500);
  for (const pid of tree) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  return { painted, ...memory };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = new Map(contenders.map((c) => [c.name, []]));
for (let round = 1; round <= ROUNDS; round++) {
  for (const contender of contenders) {
    const r = await measure(contender);
    results.get(contender.name).push(r);
    console.log(`round ${round} ${contender.name}: painted ${r.painted === null ? 'never' : `${r.painted.toFixed(0)} ms`}, ` +
      `${r.processes} processes, PSS ${r.pssMiB.toFixed(1)} MiB, RSS ${r.rssMiB.toFixed(1)} MiB`);
  }
}
console.log(`\nmedian of ${ROUNDS} rounds (round 1 starts with an empty profile), memory ${IDLE_MS / 1000} s after the paint:`);
console.log(`${'program'.padEnd(26)} ${'start→paint ms'.padStart(15)} ${'processes'.padStart(10)} ${'PSS MiB'.padStart(9)} ${'RSS MiB'.padStart(9)}`);
for (const [name, rows] of results) {
  const painted = rows.map((r) => r.painted).filter((v) => v !== null);
  console.log(`${name.padEnd(26)} ${(painted.length ? median(painted).toFixed(0) : 'never').padStart(15)} ` +
    `${String(median(rows.map((r) => r.processes))).padStart(10)} ${median(rows.map((r) => r.pssMiB)).toFixed(1).padStart(9)} ` +
    `${median(rows.map((r) => r.rssMiB)).toFixed(1).padStart(9)}`);
}
