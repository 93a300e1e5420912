// Start to painted sign-in screen, sign-in and idle memory of the Staff Host
// beside the same console in Chromium's app mode. Run by run.sh inside its
// display and D-Bus session. Prints figures; asserts nothing.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';

const env = process.env;
const ROUNDS = Number(env.ROUNDS ?? 3);
const IDLE_MS = Number(env.IDLE_SECONDS ?? 10) * 1000;
const DATABASE = `${env.BENCH_WORK}/server/dunvelo.sqlite`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = () => performance.timeOrigin + performance.now();  // ms since the epoch

const contenders = [
  // The host writes its start-up marks to GLib's debug log when asked.
  { name: 'Staff Host (WebKitGTK)', command: env.HOST_BIN, args: [], env: { G_MESSAGES_DEBUG: 'dunvelo-staff' } },
  {
    name: 'Chromium --app',
    command: 'chromium',
    args: ['--app=http://127.0.0.1:8787/', `--user-data-dir=${env.BENCH_WORK}/chromium-profile`, '--no-sandbox',
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--window-size=1280,800',
      // The host offers no translation; its bubble would also take the first Tab.
      '--disable-features=Translate'],
    env: {},
  },
];

function quiet(command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
}

const sql = (statement) => execFileSync('sqlite3', ['-cmd', '.timeout 5000', DATABASE, statement], { encoding: 'utf8' }).trim();
const openSessions = () => Number(sql('SELECT count(*) FROM sessions WHERE revoked_at IS NULL'));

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

// A process by its name and, for Chromium's helpers, their --type.
function processName(pid) {
  const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  const args = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
  const type = /--type=(\S+)/.exec(args)?.[1];
  const sub = /--utility-sub-type=(\S+)/.exec(args)?.[1];
  return [name, type, sub].filter(Boolean).join(' ');
}

function memoryOf(root) {
  const processes = [];
  for (const pid of descendants(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      processes.push({ pid, name: processName(pid), pssMiB: Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) / 1024,
        rssMiB: Number(/^Rss:\s+(\d+)/m.exec(rollup)[1]) / 1024 });
    } catch {
      // ended meanwhile
    }
  }
  const sum = (key) => processes.reduce((total, p) => total + p[key], 0);
  return { processes, pssMiB: sum('pssMiB'), rssMiB: sum('rssMiB') };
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

// The sign-in screen is drawn: many colours (anti-aliased text, not a blank or
// background-only window, nor Chromium's info bar alone) and the sign-in
// button, a wide block of the primary colour #770303.
function signInPainted(id) {
  let raw;
  try {
    raw = execFileSync('import', ['-silent', '-window', id, '-depth', '8', 'rgb:-'], { stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20 });
  } catch {
    return false;
  }
  const colours = new Set();
  let primary = 0;
  for (let i = 0; i + 2 < raw.length; i += 3 * 7) {
    const colour = (raw[i] << 16) | (raw[i + 1] << 8) | raw[i + 2];
    colours.add(colour);
    if (colour === 0x770303) primary++;
  }
  return colours.size >= 24 && primary >= 1500;
}

// As a person would (ten keys a second), once the form has settled: the e-mail
// field is the third stop (logo, language, e-mail). Returns when Return went out.
async function typeSignIn(id) {
  await sleep(1000);
  quiet('xdotool', ['windowfocus', id]);
  quiet('xdotool', ['key', '--delay', '30', 'Tab', 'Tab', 'Tab']);
  quiet('xdotool', ['type', '--delay', '100', 'admin@dunvelo.test']);
  quiet('xdotool', ['key', 'Tab']);
  quiet('xdotool', ['type', '--delay', '100', env.DUNVELO_DEMO_PASSWORD]);
  quiet('xdotool', ['key', 'Return']);
}

// "start-up: <event> at <µs since the epoch> us" lines of the host's debug log
// (GLib writes debug messages to standard output).
function marksOf(log, started) {
  const marks = new Map();
  for (const [, event, us] of log.matchAll(/start-up: (.+?) at (\d+) us/g)) marks.set(event, Number(us) / 1000 - started);
  return marks;
}

async function measure(contender) {
  const sessionsBefore = openSessions();
  const started = now();
  const child = spawn(contender.command, contender.args, { stdio: ['ignore', 'pipe', 'ignore'], env: { ...env, ...contender.env } });
  let log = '';
  child.stdout.on('data', (chunk) => { log += chunk; });
  let painted = null, signedIn = null, id = null;
  while (now() - started < 60000) {
    id = windowOf(descendants(child.pid));
    if (id && signInPainted(id)) {
      painted = now() - started;
      break;
    }
    await sleep(20);
  }
  if (painted !== null) {
    await typeSignIn(id);
    const typed = now();
    while (now() - typed < 30000) {
      if (openSessions() > sessionsBefore) {
        signedIn = now() - typed;
        break;
      }
      await sleep(50);
    }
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
  // The next round starts at the sign-in screen again, as after an ended session.
  sql('UPDATE sessions SET revoked_at = unixepoch() WHERE revoked_at IS NULL');
  const marks = marksOf(log, started);
  if (painted !== null) marks.set('painted sign-in (screen)', painted);
  return { painted, signedIn, marks, ...memory };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => (value === null || value === undefined ? 'never' : `${value.toFixed(0)} ms`);
const results = new Map(contenders.map((c) => [c.name, []]));
for (let round = 1; round <= ROUNDS; round++) {
  for (const contender of contenders) {
    const r = await measure(contender);
    results.get(contender.name).push(r);
    console.log(`round ${round} ${contender.name}: painted ${ms(r.painted)}, signed in ${ms(r.signedIn)} after Return, ` +
      `${r.processes.length} processes, PSS ${r.pssMiB.toFixed(1)} MiB, RSS ${r.rssMiB.toFixed(1)} MiB`);
  }
}

console.log(`\nmedian of ${ROUNDS} rounds (round 1 starts with an empty profile), memory ${IDLE_MS / 1000} s after the sign-in:`);
console.log(`${'program'.padEnd(26)} ${'start→paint ms'.padStart(15)} ${'sign-in ms'.padStart(13)} ${'processes'.padStart(10)} ` +
  `${'PSS MiB'.padStart(9)} ${'RSS MiB'.padStart(9)}`);
const summary = new Map();
for (const [name, rows] of results) {
  const painted = rows.map((r) => r.painted).filter((v) => v !== null);
  const signedIn = rows.map((r) => r.signedIn).filter((v) => v !== null);
  const s = { painted: painted.length ? median(painted) : null, signedIn: signedIn.length ? median(signedIn) : null,
    pssMiB: median(rows.map((r) => r.pssMiB)), rssMiB: median(rows.map((r) => r.rssMiB)) };
  summary.set(name, s);
  console.log(`${name.padEnd(26)} ${ms(s.painted).padStart(15)} ${ms(s.signedIn).padStart(13)} ` +
    `${String(median(rows.map((r) => r.processes.length))).padStart(10)} ${s.pssMiB.toFixed(1).padStart(9)} ${s.rssMiB.toFixed(1).padStart(9)}`);
}
const [host, chromium] = contenders.map((c) => summary.get(c.name));
if (host.painted !== null && chromium.painted !== null)
  console.log(`host / Chromium: start→paint ${(host.painted / chromium.painted).toFixed(2)} (goal ≤ 0.70), ` +
    `PSS ${(host.pssMiB / chromium.pssMiB).toFixed(2)} (goal ≤ 0.60)`);

console.log('\ntimeline, ms after the process was started (median of the rounds that reached each mark):');
for (const [name, rows] of results) {
  console.log(name);
  const events = [...new Set(rows.flatMap((r) => [...r.marks.keys()]))];
  const timeline = events.map((event) => [event, median(rows.map((r) => r.marks.get(event)).filter((v) => v !== undefined))]);
  for (const [event, at] of timeline.sort((a, b) => a[1] - b[1])) console.log(`  ${event.padEnd(30)} ${at.toFixed(0).padStart(7)}`);
}

console.log(`\nmemory per process ${IDLE_MS / 1000} s after the sign-in, in the round with the median PSS:`);
for (const [name, rows] of results) {
  const round = rows.find((r) => r.pssMiB === median(rows.map((x) => x.pssMiB)));
  console.log(`${name}`);
  for (const p of [...round.processes].sort((a, b) => b.pssMiB - a.pssMiB))
    console.log(`  ${p.name.padEnd(34)} PSS ${p.pssMiB.toFixed(1).padStart(7)} MiB  RSS ${p.rssMiB.toFixed(1).padStart(7)} MiB`);
  console.log(`  ${'all processes'.padEnd(34)} PSS ${round.pssMiB.toFixed(1).padStart(7)} MiB  RSS ${round.rssMiB.toFixed(1).padStart(7)} MiB`);
}
