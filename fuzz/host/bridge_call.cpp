// A message the page posts to the bridge, as the backend hands it over:
// parsed JSON into the dispatcher, whose commands decode their arguments
// with every kind of Args reader. The bridge key is filled in when the
// message has none, so most inputs get past the key check.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "bridge/page_scripts.hpp"

using namespace dv::bridge;
using nlohmann::json;

namespace {

constexpr const char* kKey = "k3y";
constexpr const char* kOrigin = "dunvelo://localhost";

Registry commands() {
  Registry registry;
  const auto add = [&](const char* name, std::function<json(const Args&)> decode) {
    registry.add(name, {Runs::on_main_thread, [decode](const Args& args) -> Task {
                          auto value = decode(args);
                          return [value] { return Outcome::resolve(value); };
                        }});
  };
  add("text", [](const Args& a) { return json(a.string("text")); });
  add("bytes", [](const Args& a) { return json(a.bytes("data")); });
  add("id", [](const Args& a) { return json(a.id("rid")); });
  add("object", [](const Args& a) { return a.object("options"); });
  add("optional", [](const Args& a) {
    json out = json::object();
    if (auto s = a.optional_string("title")) out["title"] = *s;
    if (auto b = a.optional_bool("restart")) out["restart"] = *b;
    return out;
  });
  add("channel", [](const Args& a) {
    const auto channel = a.channel("on_event");
    channel.send(json{{"event", "started"}, {"args", a.optional_string("title").value_or("")}});
    return json(nullptr);
  });
  add("refused", [](const Args&) { return json(nullptr); });
  return registry;
}

Dispatcher& dispatcher() {
  // No workers: every command runs on the calling thread, and posted work
  // runs at once, so a run is deterministic.
  static Dispatcher d(kKey, kOrigin,
                      PermissionSet{"console", "main", {"text", "bytes", "id", "object", "optional", "channel"}},
                      commands(),
                      MainThread{[](std::function<void()> work) { work(); },
                                 [](const std::string& script) {
                                   if (script.rfind("window.HostBridge.deliver(", 0) != 0) std::abort();
                                 }},
                      0);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto message = json::parse(data, data + size, nullptr, false);
  if (message.is_discarded()) return 0;
  if (message.is_object() && !message.contains("key")) message["key"] = kKey;

  int replies = 0;
  dispatcher().handle({"main", kOrigin}, message, [&](std::string reply) {
    ++replies;
    const auto parsed = json::parse(reply, nullptr, false);
    if (!parsed.is_object() || parsed.size() != 1 || !(parsed.contains("ok") || parsed.contains("error"))) std::abort();
  });
  // Every call is answered exactly once.
  if (replies != 1) std::abort();
  (void)origin_of(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
