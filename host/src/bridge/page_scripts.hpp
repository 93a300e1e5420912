#pragma once
// Scripts the backend injects into the top frame at document start, before
// the page's own scripts, in the order returned.
//
// Transport: the page posts {key, cmd, args} to the script message handler
// named kMessageHandler and awaits its reply, a JSON text
// {"ok": value} or {"error": value} (Dispatcher::handle produces it).
//
// Page API (window.HostBridge, frozen):
//   invoke(cmd, args) -> Promise       resolves with value, rejects with error
//   registerCallback(fn) -> id         numeric id; pass it as a channel argument
//   unregisterCallback(id)
//   inHost === true
//   deliver(id, message)               called by the host for channel messages
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dv::bridge {

inline constexpr const char* kMessageHandler = "dvHost";

std::string host_bridge_script(const std::string& key);
std::string notification_script();
std::string link_script();

// All three, in injection order.
std::vector<std::string> page_scripts(const std::string& key);

// Script the backend evaluates in the page to deliver one channel message.
std::string channel_delivery_script(std::uint32_t id, const nlohmann::json& message);

}  // namespace dv::bridge
