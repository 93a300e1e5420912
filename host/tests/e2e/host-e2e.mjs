// The host's end-to-end steps; run by run.sh inside its display, D-Bus session
// and keyring. Each step prints "ok" or stops the run with the reason.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, openSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { Session, sleep, waitFor } from './webdriver.mjs';

const env = process.env;
const WORK = env.DV_E2E_WORK;
const APP = env.DV_E2E_APP;
const APP_ID = 'sd.dunvelo.staff';
const TOKEN_ATTRIBUTES = ['service', APP_ID, 'target', `refresh-token.${APP_ID}`];
const IDLE_MINUTES = 5;  // the smallest limit the platform accepts
const ROOT = new URL('../../../', import.meta.url).pathname;

const children = new Set();
const log = (name) => openSync(join(WORK, `${name}.log`), 'a');

function start(name, program, args, extraEnv = {}) {
  const out = log(name);
  const child = spawn(program, args, { env: { ...env, ...extraEnv }, stdio: ['ignore', out, out] });
  children.add(child);
  child.on('exit', () => children.delete(child));
  return child;
}

function stopAll() {
  for (const child of children) child.kill('SIGKILL');
}
process.on('exit', stopAll);
// A stopped run still ends its children (the server holds port 8787).
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => process.exit(1));

function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const exited = (child) => waitFor('the program to end', () => child.exitCode !== null || child.signalCode !== null);

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

async function step(title, body) {
  process.stdout.write(`- ${title} ... `);
  await body();
  console.log('ok');
}

// --- the desktop around the window -------------------------------------------

const x = (...args) => execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();

// Visible windows of a process (xdotool's own --pid filter also lets others through).
function windowsOf(pid) {
  let ids;
  try {
    ids = x('search', '--onlyvisible', '--name', '.*').split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
  return ids.filter((id) => {
    try {
      return x('getwindowpid', id) === String(pid);
    } catch {
      return false;  // a window without a pid
    }
  });
}

function mainWindowOf(pid) {
  return windowsOf(pid).find((id) => x('getwindowname', id) === 'Dunvelo');
}

// As the window's close button does: the window manager asks the program.
const closeWindow = (id) => execFileSync('wmctrl', ['-i', '-c', id]);

function geometry(id) {
  const info = execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' });
  return { width: Number(/Width: (\d+)/.exec(info)[1]), height: Number(/Height: (\d+)/.exec(info)[1]) };
}

// The stored refresh token, decoded from its UTF-16LE secret; null when none.
function keyringToken() {
  try {
    const secret = execFileSync('secret-tool', ['lookup', ...TOKEN_ATTRIBUTES]);
    return secret.length ? secret.toString('utf16le') : null;
  } catch {
    return null;  // secret-tool exits 1 when nothing is stored
  }
}

function filesUnder(dir) {
  if (!existsSync(dir)) return [];
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    return entry.isDirectory() ? filesUnder(path) : entry.isFile() ? [path] : [];
  });
}

const profileDirs = () => [join(env.XDG_DATA_HOME, APP_ID), join(env.XDG_CACHE_HOME, APP_ID)];

function profileFilesHolding(text) {
  const forms = [Buffer.from(text, 'utf8'), Buffer.from(text, 'utf16le')];
  return profileDirs().flatMap(filesUnder).filter((file) => {
    const bytes = readFileSync(file);
    return forms.some((form) => bytes.includes(form));
  });
}

// The console's persistent store on disk (WebKit keeps it in SQLite, values as
// UTF-16 text); written only while the program is closed.
function setStoredItem(key, value) {
  const stores = profileDirs().flatMap(filesUnder).filter((file) => file.endsWith('.localstorage'));
  assert(stores.length === 1, `local storage files: ${stores.join(', ')}`);
  const hex = Buffer.from(value, 'utf16le').toString('hex');
  execFileSync('sqlite3', [stores[0], `UPDATE ItemTable SET value = X'${hex}' WHERE key = '${key}'`]);
  const changed = execFileSync('sqlite3', [stores[0], `SELECT count(*) FROM ItemTable WHERE key = '${key}'`], { encoding: 'utf8' });
  assert(changed.trim() === '1', `no stored ${key}`);
}

const opened = () => (existsSync(env.DV_E2E_OPENED) ? readFileSync(env.DV_E2E_OPENED, 'utf8').split('\n').filter(Boolean) : []);

function childrenOf(pid) {
  return readdirSync('/proc').filter((name) => /^\d+$/.test(name)).filter((name) => {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      return stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1] === String(pid);
    } catch {
      return false;  // ended meanwhile
    }
  });
}

// --- the host ------------------------------------------------------------------

class Host {
  static async launch(name) {
    const inspector = await freePort();
    const process_ = start(name, APP, [], { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspector}` });
    const host = new Host(process_, inspector);
    await host.attach();
    return host;
  }

  constructor(child, inspector) {
    this.child = child;
    this.inspector = inspector;
  }

  async attach() {
    await waitFor('the window', () => mainWindowOf(this.child.pid));
    this.page = await Session.attach(this.inspector, await freePort());
    await waitFor('the console page', () =>
      this.page.run('return !!window.HostBridge && document.querySelector("#app")?.children.length > 0'));
  }

  get window() {
    return mainWindowOf(this.child.pid);
  }

  route() {
    return this.page.run('return location.hash');
  }

  // Ends the program and waits for its web and network processes too, so its
  // profile is no longer in use.
  async close() {
    const helpers = childrenOf(this.child.pid);
    await this.page.end();
    closeWindow(this.window);
    await exited(this.child);
    await waitFor('the web view processes to end', () => helpers.every((pid) => !existsSync(`/proc/${pid}`)));
  }
}

async function signIn(host) {
  const email = await waitFor('the sign-in form', () => host.page.find('input[type=email]').catch(() => null));
  await host.page.type(email, 'admin@dunvelo.test');
  await host.page.type(await host.page.find('input[type=password]'), env.DUNVELO_DEMO_PASSWORD);
  await host.page.click(await host.page.find('form button[type=submit]'));
  await waitFor('a signed-in screen', async () => !(await host.route()).includes('/login'));
}

const onSignIn = (route) => route.includes('/login');

// Answers the native save dialog the host has open with the full path to save at.
async function saveInDialog(target) {
  const dialog = await waitFor('the save dialog', () => windowsOf(host.child.pid).find((id) => id !== host.window));
  x('windowfocus', '--sync', dialog);
  await sleep(500);  // the name box takes the keys once the dialog has settled
  x('key', '--window', dialog, 'ctrl+a');
  x('type', '--window', dialog, '--delay', '20', target);
  x('key', '--window', dialog, 'Return');
}

// --- run -----------------------------------------------------------------------

// Other runs may have taken the console's port since run.sh looked.
const portTaken = await fetch('http://127.0.0.1:8787/').then(() => true, () => false);
assert(!portTaken, 'port 8787 is in use; the host e2e needs it for its own server');
const serverData = join(WORK, 'server-data');
const server = start('server', env.DV_E2E_SERVER,
  ['--listen', '127.0.0.1:8787', '--data', serverData, '--demo', '--setting', `idle_minutes=${IDLE_MINUTES}`]);
start('update-server', '/usr/bin/python3', [join(ROOT, 'host/tests/e2e/update-server.py'), env.DV_E2E_UPDATE_PORT,
  join(WORK, 'updates'), join(WORK, 'tls.pem'), join(WORK, 'tls.key')]);
const notifications = join(WORK, 'notifications.txt');
start('notification-server', '/usr/bin/python3', [join(ROOT, 'host/tests/e2e/notification-server.py'), notifications]);
await waitFor('the server', async () => (await fetch('http://127.0.0.1:8787/api/v1/app-version').catch(() => null))?.ok,
  { timeout: 60000 });
assert(server.exitCode === null, 'the server ended at start (is port 8787 taken?)');

let host = await Host.launch('host');

await step('the console boots from the file table under the policy', async () => {
  const url = await host.page.url();
  assert(url.startsWith('dunvelo://localhost/'), `page at ${url}`);
  assert(await host.page.run('return window.HostBridge.inHost === true'), 'HostBridge.inHost not set');
  // The page runs under the host's policy: an inline script is refused.
  const refused = await host.page.runAsync(
    `const done = arguments[0];
     document.addEventListener('securitypolicyviolation', (e) => done(e.violatedDirective), { once: true });
     const script = document.createElement('script');
     script.textContent = 'window.__inlineRan = true';
     document.head.append(script);
     setTimeout(() => done(window.__inlineRan ? 'ran' : 'no report'), 2000);`);
  assert(refused.startsWith('script-src'), `inline script: ${refused}`);
});

await step('the window opens at 1280x800 and refuses to shrink below 900x600', async () => {
  const id = host.window;
  const initial = geometry(id);
  assert(initial.width === 1280 && initial.height === 800, `initial ${JSON.stringify(initial)}`);
  x('windowsize', id, '500', '300');
  await waitFor('the minimum size', () => {
    const now = geometry(id);
    return now.width === 900 && now.height === 600;
  }, { timeout: 5000 });
  x('windowsize', id, '1100', '700');
  await waitFor('a larger size', () => geometry(id).width === 1100, { timeout: 5000 });
});

await step('external links go to the system opener, never into the window', async () => {
  const before = await host.page.url();
  // New-window links are the host's (its link script); plain ones the console's.
  const links = [['https://example.test/e2e-link', '_blank'], ['mailto:staff@example.test', '_blank'],
    ['https://example.test/plain-link', '']];
  for (const [href, target] of links) {
    await host.page.run(
      `const a = document.createElement('a');
       a.id = 'e2e-link'; a.href = arguments[0]; a.target = arguments[1]; a.textContent = 'external';
       a.style = 'position:fixed;top:10px;left:10px;z-index:99999;font-size:30px;background:#fff';
       document.body.append(a);`, href, target);
    await host.page.click(await host.page.find('#e2e-link'));
    await waitFor(`the opener to receive ${href}`, () => opened().includes(href));
    await host.page.run('document.getElementById("e2e-link").remove()');
  }
  const refused = await host.page.invoke('open_url', { url: 'file:///etc/passwd' });
  assert(refused.error === 'Not allowed to open url file:///etc/passwd', `open_url file: ${JSON.stringify(refused)}`);
  assert(!opened().some((url) => url.startsWith('file:')), 'a file URL reached the opener');
  await host.page.run('location.assign("https://example.test/navigated")');
  await sleep(1000);
  assert((await host.page.url()) === before, `window navigated to ${await host.page.url()}`);
});

await step('page notifications become desktop notifications', async () => {
  const permission = await host.page.run(
    `new Notification('Dunvelo', { body: 'e2e notification' });
     return Notification.permission;`);
  assert(permission === 'granted', `permission ${permission}`);
  await waitFor('the desktop notification',
    () => existsSync(notifications) && readFileSync(notifications, 'utf8').includes('Dunvelo|e2e notification\n'));
});

await step('a page process that dies is replaced and the console comes back', async () => {
  const web = childrenOf(host.child.pid)
    .find((pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces'));
  assert(web, 'no web process found');
  process.kill(Number(web), 'SIGKILL');
  host.page.abandon();  // its session ended with the page
  await host.attach();
  assert(await host.page.run('return window.HostBridge.inHost === true'), 'the console did not come back');
});

await step('the token commands keep a UTF-16LE secret in the keyring', async () => {
  const probe = 'e2e-probe-токен';
  assert((await host.page.invoke('token_write', { value: probe })).ok === null, 'token_write failed');
  assert(keyringToken() === probe, `keyring holds ${keyringToken()}`);
  assert((await host.page.invoke('token_read')).ok === probe, 'token_read did not return the token');
  assert((await host.page.invoke('token_clear')).ok === null, 'token_clear failed');
  assert(keyringToken() === null, 'token still stored after token_clear');
});

await step('save_file writes the bytes where the native dialog says', async () => {
  const refused = await host.page.invoke('save_file', { name: 'bad.bin', bytes: [1, 256] });
  assert(/^invalid args/.test(refused.error ?? ''), `bytes outside 0-255: ${JSON.stringify(refused)}`);
  assert(windowsOf(host.child.pid).length === 1, 'a dialog opened for refused arguments');

  const target = join(WORK, 'saved-export.csv');
  await host.page.run(
    `window.__saved = undefined;
     window.HostBridge.invoke('save_file', { name: 'export.csv', bytes: [104, 105, 10] })
       .then((ok) => { window.__saved = { ok }; }, (error) => { window.__saved = { error: String(error) }; });`);
  await saveInDialog(target);
  const saved = await waitFor('save_file to answer', () => host.page.run('return window.__saved'));
  assert(saved.ok === null, `save_file answered ${JSON.stringify(saved)}`);
  assert(readFileSync(target, 'utf8') === 'hi\n', 'saved bytes differ');
});

await step('a second instance opens its own window', async () => {
  const second = start('host-second', APP, []);
  const id = await waitFor('the second window', () => mainWindowOf(second.pid));
  assert(id !== host.window, 'both instances share a window');
  assert(host.child.exitCode === null, 'the first instance ended');
  closeWindow(id);
  await exited(second);
});

await step('a full update cycle installs 1.0.1 and restarts into it', async () => {
  const check = await host.page.invoke('update_check');
  assert(check.ok?.version === '1.0.1' && check.ok?.currentVersion === '1.0.0', `check: ${JSON.stringify(check)}`);
  const download = await host.page.runAsync(
    `const done = arguments[arguments.length - 1];
     const events = [];
     const onEvent = window.HostBridge.registerCallback((message) => events.push(message.event));
     window.HostBridge.invoke('update_download', { rid: arguments[0], onEvent })
       .then((bytesRid) => done({ bytesRid, events }), (error) => done({ error }));`,
    check.ok.rid);
  assert(download.bytesRid !== undefined, `download: ${JSON.stringify(download)}`);
  assert(download.events[0] === 'Started' && download.events.at(-1) === 'Finished', `events ${download.events}`);
  for (const rid of [download.bytesRid, check.ok.rid]) {
    assert((await host.page.invoke('resource_close', { rid })).ok === null, `resource_close ${rid}`);
  }

  const pid = host.child.pid;
  const oldFile = statSync(`/proc/${pid}/exe`).ino;
  // The console found and downloaded the same update at start; its banner installs it.
  const restart = await waitFor('the update banner',
    () => host.page.find('.status-banner__line--update button').catch(() => null));
  await host.page.click(restart).catch(() => {});  // the page may already be gone
  host.page.abandon();
  // The process image is replaced in place: the same pid runs the new file.
  await waitFor('the restart into the new file', () => {
    const running = statSync(`/proc/${pid}/exe`).ino;
    return running !== oldFile && running === statSync(APP).ino;
  });
  assert(readFileSync(APP).equals(readFileSync(env.DV_E2E_V2)), 'the installed file is not the new version');
  await host.attach();
  assert((await host.page.invoke('app_version')).ok === '1.0.1', 'the restarted program is not 1.0.1');
});

// From here on the program runs 1.0.1.
await step('the console signs in against the real server', async () => {
  await signIn(host);
});

await step('the reports screen saves its CSV where the native save dialog says', async () => {
  const lang = /^#\/(ar|en)\//.exec(await host.route())?.[1];
  assert(lang, `signed in at ${await host.route()}`);
  await host.page.run('location.hash = arguments[0]', `#/${lang}/admin/reports`);
  // The requests report has loaded once its table is there.
  await waitFor('the requests report', () => host.page.find('.report-table').catch(() => null));
  await host.page.click(await host.page.find('.reports__download'));

  const target = join(WORK, 'saved-report.csv');
  await saveInDialog(target);
  await waitFor('the dialog to close', () => windowsOf(host.child.pid).length === 1);
  await waitFor('the report file', () => existsSync(target) && statSync(target).size > 0);

  const bytes = readFileSync(target);
  assert(bytes.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])), 'the file does not start with the UTF-8 mark');
  const catalogue = JSON.parse(readFileSync(join(ROOT, `console/i18n/${lang}.json`), 'utf8'));
  // Every text cell is quoted, the header's too.
  const header = ['service', 'status', 'count'].map((column) => `"${catalogue.reports.columns[column]}"`).join(',');
  const first = bytes.subarray(3).toString('utf8').split('\r\n')[0];
  assert(first === header, `the file starts with ${JSON.stringify(first)}, not ${JSON.stringify(header)}`);
  await waitFor('the download button to rest', async () =>
    !(await host.page.run('return document.querySelector(".reports__download").disabled')));
});

await step('the refresh token lands in the keyring and never in the web view storage', async () => {
  const token = await waitFor('a stored refresh token', keyringToken);
  const holders = profileFilesHolding(token);
  assert(holders.length === 0, `token found in ${holders.join(', ')}`);
});

await step('closing the window ends the program, also while a save dialog waits', async () => {
  await host.page.run(`window.HostBridge.invoke('save_file', { name: 'left-open.csv', bytes: [] });`);
  await waitFor('the save dialog', () => windowsOf(host.child.pid).find((id) => id !== host.window));
  await host.close();
});

await step('a restart of the program restores the session', async () => {
  const before = keyringToken();
  host = await Host.launch('host-restored');
  await waitFor('the restored session', async () => {
    const route = await host.route();
    return route.includes('/admin') && !onSignIn(route);
  });
  await waitFor('a renewed refresh token', () => {
    const now = keyringToken();
    return now !== null && now !== before;
  });
});

await step(`the idle check at start signs out a session idle for longer than ${IDLE_MINUTES} minutes`, async () => {
  await host.close();
  // Closed "long ago": the stored last activity is moved back past the limit.
  const idleSince = Date.now() - (IDLE_MINUTES + 1) * 60_000;
  setStoredItem('dv_last_activity', String(idleSince));
  host = await Host.launch('host-idle');
  await waitFor('the sign-in screen', async () => onSignIn(await host.route()));
  assert(keyringToken() === null, 'the refresh token survived the idle limit');
});

await step('raising the oldest Windows version above this one shows the outdated screen at the next request', async () => {
  await signIn(host);
  const version = (await host.page.invoke('app_version')).ok;
  const [major] = version.split('.');
  const api = async (method, path, body, token) => {
    const answer = await fetch(`http://127.0.0.1:8787/api/v1${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status} ${await answer.text()}`);
    return answer.status === 204 ? undefined : (await answer.json()).data;
  };
  const { access_token: token } = await api('POST', '/auth/login',
    { email: 'admin@dunvelo.test', password: env.DUNVELO_DEMO_PASSWORD });
  const { values } = await api('GET', '/settings', undefined, token);
  await api('PUT', '/settings', { ...values, min_windows: `${Number(major) + 1}.0.0` }, token);
  assert(!(await host.page.run('return !!document.querySelector(".app-notice")')), 'outdated before any request');

  // Any screen with a request of its own will do: the shipments list.
  const lang = /^#\/(ar|en)\//.exec(await host.route())?.[1];
  assert(lang, `signed in at ${await host.route()}`);
  await host.page.run('location.hash = arguments[0]', `#/${lang}/admin/orders`);
  const catalogue = JSON.parse(readFileSync(join(ROOT, `console/i18n/${lang}.json`), 'utf8'));
  await waitFor('the outdated screen', async () =>
    (await host.page.run('return document.querySelector(".app-notice h1")?.textContent.trim()')) === catalogue.app.update);
});

await host.close();
console.log('host e2e: all steps passed');
process.exit(0);
