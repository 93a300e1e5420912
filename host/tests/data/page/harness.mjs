// Runs the host's page scripts against a stand-in page and prints what the
// page saw and what it posted to the host, as one JSON object.
// Usage: node harness.mjs <bridge.js> <notification.js> <link.js>
import fs from 'node:fs';
import process from 'node:process';
import vm from 'node:vm';

const [bridgeJs, notificationJs, linkJs] = process.argv.slice(2).map((f) => fs.readFileSync(f, 'utf8'));
const posted = [];
const replies = [];
const listeners = [];
class HTMLAnchorElement {
  constructor(href, target = '') {
    this.href = href;
    this.target = target;
  }
}
let base = null;
const window = {
  webkit: {
    messageHandlers: {
      dvHost: {
        postMessage(message) {
          posted.push(JSON.parse(JSON.stringify(message)));
          return Promise.resolve(replies.shift() ?? '{"ok":null}');
        },
      },
    },
  },
  addEventListener(type, listener) {
    if (type === 'click') listeners.push(listener);
  },
};
const document = { baseURI: 'dunvelo://localhost/index.html', querySelector: () => base };
const context = vm.createContext({ window, document, HTMLAnchorElement, URL });
for (const script of [bridgeJs, notificationJs, linkJs]) vm.runInContext(script, context);

function click(path, keys = {}) {
  const event = {
    button: 0, metaKey: false, altKey: false, ctrlKey: false, shiftKey: false, defaultPrevented: false,
    ...keys,
    composedPath: () => path,
    preventDefault() { this.defaultPrevented = true; },
  };
  const before = posted.length;
  for (const listener of listeners) listener(event);
  return { prevented: event.defaultPrevented, posted: posted.slice(before) };
}

async function main() {
  const out = {};
  const bridge = window.HostBridge;
  out.inHost = bridge.inHost;
  replies.push('{"ok":"1.0.0"}');
  out.resolved = await bridge.invoke('app_version');
  replies.push('{"error":"Command x not found"}');
  out.rejected = await bridge.invoke('x', { a: 1 }).then(() => 'resolved', (e) => e);
  try {
    window.HostBridge = null;
  } catch {
    // refused: the property is read-only
  }
  out.replaceable = window.HostBridge !== bridge;
  const got = [];
  const id = bridge.registerCallback((m) => got.push(m));
  bridge.deliver(id, { event: 'Finished' });
  bridge.unregisterCallback(id);
  bridge.deliver(id, { event: 'Late' });
  out.channel = got;

  const Notification = window.Notification;
  out.permission = Notification.permission;
  try {
    Notification.permission = 'denied';
    out.readonly = 'not refused';
  } catch (e) {
    out.readonly = e.message;
  }
  const options = { body: 'Order #12 paid' };
  new Notification('Dunvelo', options);
  out.optionsFrozen = Object.isFrozen(options);
  new Notification('Bare');
  replies.push('{"ok":"prompt-with-rationale"}');
  out.requestedPrompt = await Notification.requestPermission();
  replies.push('{"ok":"denied"}');
  out.requestedDenied = await Notification.requestPermission();

  const span = {};
  out.links = {
    blankHttps: click([span, new HTMLAnchorElement('https://dunvelo.sd/help', '_blank')]),
    sameWindow: click([new HTMLAnchorElement('https://dunvelo.sd/help')]),
    ctrlMailto: click([new HTMLAnchorElement('mailto:ops@dunvelo.sd')], { ctrlKey: true }),
    altHeld: click([new HTMLAnchorElement('https://dunvelo.sd', '_blank')], { altKey: true }),
    middleButton: click([new HTMLAnchorElement('https://dunvelo.sd', '_blank')], { button: 1 }),
    cancelled: click([new HTMLAnchorElement('https://dunvelo.sd', '_blank')], { defaultPrevented: true }),
    consoleScreen: click([new HTMLAnchorElement('dunvelo://localhost/#/en/admin', '_blank')]),
  };
  base = { target: '_blank' };
  out.links.baseTarget = click([new HTMLAnchorElement('tel:+249912345678')]);
  out.posted = posted;
  process.stdout.write(JSON.stringify(out));
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack));
  process.exit(1);
});
