/*
 * Builds the JavaScript that links the page to the host. The bridge script must run first, because
 * the notification and link scripts read window.HostBridge.invoke as soon as they start. Calls
 * leave through invoke and settle its promise, while channel messages come back as separately
 * evaluated scripts that look up a callback by id.
 */
#include "bridge/page_scripts.hpp"

namespace dv::bridge {

// dump() turns the key into a quoted, escaped string literal. The reply is tested for having an
// "ok" property, not for its value, so {"ok": null} or {"ok": false} still resolves. Callback ids
// count up from 1 and are not reused within a page load; a message for an unregistered id is
// dropped.
std::string host_bridge_script(const std::string& key) {
  // The handler is captured now, so a page cannot swap it out later.
  return R"JS((() => {
  const key = )JS" +
         nlohmann::json(key).dump() + R"JS(;
  const handler = window.webkit.messageHandlers.)JS" +
         kMessageHandler + R"JS(;
  const callbacks = new Map();
  let nextCallback = 1;
  const invoke = (cmd, args) =>
    handler.postMessage({ key, cmd, args: args ?? {} }).then((text) => {
      const reply = JSON.parse(text);
      if (Object.prototype.hasOwnProperty.call(reply, 'ok')) return reply.ok;
      throw reply.error;
    });
  const bridge = Object.freeze({
    inHost: true,
    invoke,
    registerCallback(fn) {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
    deliver(id, message) {
      const fn = callbacks.get(id);
      if (fn) fn(message);
    },
  });
  Object.defineProperty(window, 'HostBridge', { value: bridge, enumerable: false, writable: false, configurable: false });
})();
)JS";
}

// The title is written after the spread options, so it wins over a title inside them. A failed
// show is swallowed, as the constructor has no promise to reject.
std::string notification_script() {
  return R"JS((() => {
  const invoke = window.HostBridge.invoke;
  class HostNotification {
    constructor(title, options) {
      const opts = options !== null && typeof options === 'object' ? options : {};
      Object.freeze(opts);
      this.title = String(title);
      this.body = opts.body ?? '';
      invoke('notification_show', { options: { ...opts, title: this.title } }).catch(() => {});
    }
    close() {}
    // The host shows notifications without asking, so the page sees "granted" at once.
    static get permission() {
      return 'granted';
    }
    static set permission(_) {
      throw new Error('Readonly property');
    }
    static requestPermission() {
      return invoke('notification_request_permission').then((state) =>
        state === 'prompt' || state === 'prompt-with-rationale' ? 'default' : state);
    }
  }
  Object.defineProperty(window, 'Notification', { value: HostNotification, writable: true, configurable: true });
})();
)JS";
}

// Takes over left clicks that would open a new window: target "_blank", Ctrl or Shift. Other
// clicks, and those a page handler has already cancelled, keep their normal course.
std::string link_script() {
  return R"JS((() => {
  const invoke = window.HostBridge.invoke;
  const external = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!link || !link.href) return;
    const target = link.target || document.querySelector('base')?.target || '';
    if (target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    const url = new URL(link.href, document.baseURI);
    if (!external.includes(url.protocol)) return;
    event.preventDefault();
    invoke('open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";
}

std::vector<std::string> page_scripts(const std::string& key) {
  return {host_bridge_script(key), notification_script(), link_script()};
}

// Invalid UTF-8 in the message is replaced instead of making dump() throw. Id 3 with {"a":1}
// yields window.HostBridge.deliver(3, {"a":1});
std::string channel_delivery_script(std::uint32_t id, const nlohmann::json& message) {
  return "window.HostBridge.deliver(" + std::to_string(id) + ", " +
         message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

}  // namespace dv::bridge
