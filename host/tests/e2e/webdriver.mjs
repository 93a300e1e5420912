// A small W3C WebDriver client for WebKitWebDriver attached to a running
// window (--target), enough for the host's end-to-end steps.
import { spawn } from 'node:child_process';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
// A driver or page that stops answering fails the step instead of hanging it.
const REQUEST_TIMEOUT = 60000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(what, probe, { timeout = 30000, every = 250 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await sleep(every);
  }
}

export class Session {
  static async attach(inspectorPort, driverPort) {
    const driver = spawn('WebKitWebDriver', [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`], {
      stdio: 'ignore',
    });
    const base = `http://127.0.0.1:${driverPort}`;
    process.on('exit', () => driver.kill());
    await waitFor('WebDriver', async () => (await fetch(`${base}/status`, { signal: AbortSignal.timeout(5000) })).ok);
    const session = new Session(driver, base);
    const created = await waitFor('a WebDriver session', () =>
      session.command('POST', '/session', { capabilities: {} }, false).catch(() => null));
    session.id = created.sessionId;
    return session;
  }

  constructor(driver, base) {
    this.driver = driver;
    this.base = base;
  }

  async command(method, path, body, inSession = true) {
    const url = `${this.base}${inSession ? `/session/${this.id}` : ''}${path}`;
    const answer = await fetch(url, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(REQUEST_TIMEOUT),
    });
    const { value } = await answer.json();
    if (!answer.ok) throw new Error(`${method} ${path}: ${value?.error} ${value?.message}`);
    return value;
  }

  run(script, ...args) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // `script` ends by calling arguments[arguments.length - 1](result).
  runAsync(script, ...args) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // A host command through the page's bridge: {ok} or {error}.
  invoke(cmd, args = {}) {
    return this.runAsync(
      `const done = arguments[arguments.length - 1];
       window.HostBridge.invoke(arguments[0], arguments[1]).then((ok) => done({ ok }), (error) => done({ error }));`,
      cmd, args);
  }

  async find(css) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: css });
    return found[ELEMENT];
  }

  click(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }

  type(element, text) {
    return this.command('POST', `/element/${element}/value`, { text });
  }

  url() {
    return this.command('GET', '/url');
  }

  async end() {
    await this.command('DELETE', '').catch(() => {});
    this.driver.kill();
  }

  // The process ended or was replaced: only the driver is left to stop.
  abandon() {
    this.driver.kill();
  }
}
