/*
 * Checks the bridge between the console page and the host: the key and its encoding, the checks a
 * call passes before its command runs, argument decoding, resource ids, the scripts put into the
 * page, and origin parsing. Most tests send a call through TestHost and compare the whole reply
 * envelope, so the wording of an error is part of what they fix. Where a call must be refused,
 * they also look at the fakes to see that no platform service was reached.
 */
#include <array>

#include <gtest/gtest.h>

#include "bridge/key.hpp"
#include "bridge/page_scripts.hpp"
#include "fakes.hpp"

namespace dv::bridge {
namespace {

using nlohmann::json;

// Z85 turns 4 bytes into 5 characters, so the 8 bytes here give 10 characters and a 16-byte key
// gives 20.
TEST(BridgeKey, IsZ85Of16RandomBytes) {
  // The encoding's reference vector.
  const std::array<std::uint8_t, 8> hello{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(hello), "HelloWorld");
  const auto a = make_bridge_key(), b = make_bridge_key();
  EXPECT_EQ(a.size(), 20u);
  // Two keys made in a row must differ, which a constant or a reseeded generator would fail.
  EXPECT_NE(a, b);
}

// The calls run while the table is being initialised, so `host` has to be declared before it. Each
// row changes one thing about an otherwise valid call, which ties the error text to that one
// check.
TEST(BridgeChecks, RefusesCallsWithoutTheKeyFromAnotherOriginOrOutsideThePermissionSet) {
  test::TestHost host;
  const struct {
    const char* what;
    json reply;
    const char* text;
  } cases[] = {
      {"wrong key", host.call("app_version", json::object(), "dunvelo://localhost", "main", "x"),
       "Bridge call refused: invalid bridge key"},
      {"no key", host.call("app_version", json::object(), "dunvelo://localhost", "main", ""),
       "Bridge call refused: invalid bridge key"},
      {"remote page", host.call("app_version", json::object(), "https://evil.example"),
       "Bridge call refused: origin https://evil.example is not the console's"},
      {"unknown command", host.call("shell_execute"), "Command shell_execute not found"},
      {"another window", host.call("app_version", json::object(), "dunvelo://localhost", "popup"),
       "Command app_version not allowed by ACL"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.reply, json({{"error", c.text}})) << c.what;
  EXPECT_TRUE(host.credentials.entries.empty());
}

// The command stays registered and only its permission is removed. The reply must then be the ACL
// text, not the "not found" text given for a name that was never registered.
TEST(BridgeChecks, ARegisteredCommandOutsideThePermissionSetIsNotAllowed) {
  auto config = config::build_host_config();
  config.permissions.commands.erase("restart_app");
  test::TestHost host(config);
  EXPECT_EQ(host.call("restart_app"), json({{"error", "Command restart_app not allowed by ACL"}}));
}

TEST(ArgumentDecoding, RefusesMissingOrMistypedArgumentsBeforeTheCommandRuns) {
  test::TestHost host;
  // With an answer set, a save_file call that slipped past decoding would get as far as the dialog
  // and show up in `asked`. The path's folder does not exist, so even then nothing could be
  // written.
  host.save_dialog.answer = "/nonexistent/never-written";
  const struct {
    const char* cmd;
    json args;
    const char* text;
  } cases[] = {
      {"token_write", json::object(), "invalid args `value` for command `token_write`: missing required key value"},
      {"token_write",
       {{"value", 5}},
       "invalid args `value` for command `token_write`: invalid type: integer `5`, expected a string"},
      {"save_file",
       {{"name", "a.csv"}, {"bytes", {1, 256}}},
       "invalid args `bytes` for command `save_file`: invalid value: integer `256`, expected u8"},
      {"save_file",
       {{"name", "a.csv"}, {"bytes", {-1}}},
       "invalid args `bytes` for command `save_file`: invalid value: integer `-1`, expected u8"},
      {"save_file",
       {{"name", "a.csv"}, {"bytes", {1.5}}},
       "invalid args `bytes` for command `save_file`: invalid type: floating point `1.5`, expected u8"},
      {"save_file",
       {{"name", "a.csv"}, {"bytes", "AAEC"}},
       "invalid args `bytes` for command `save_file`: invalid type: string \"AAEC\", expected a sequence"},
      {"resource_close",
       {{"rid", "1"}},
       "invalid args `rid` for command `resource_close`: invalid type: string \"1\", expected u32"},
      {"open_url",
       {{"url", "https://dunvelo.sd"}, {"with", "/bin/sh"}},
       "invalid args `with` for command `open_url`: opening with a chosen program is not allowed"},
  };
  // The texts name the argument, the command and the offending value, and tell a wrong type (1.5,
  // "AAEC") from a right type out of range (256 and -1 for a u8).
  for (const auto& c : cases) EXPECT_EQ(host.call(c.cmd, c.args), json({{"error", c.text}})) << c.text;
  EXPECT_TRUE(host.save_dialog.asked.empty());
  EXPECT_TRUE(host.shell.opened.empty());
  EXPECT_TRUE(host.credentials.entries.empty());
}

// The first close removes the id, so the second finds nothing and is rejected with the id in its
// text. A close is therefore not idempotent, unlike token_clear.
TEST(Resources, AreClosedOnceByTheirId) {
  test::TestHost host;
  const auto rid = host.resources.add(std::make_shared<Resource>());
  EXPECT_EQ(host.call("resource_close", {{"rid", rid}}), json({{"ok", nullptr}}));
  EXPECT_EQ(host.call("resource_close", {{"rid", rid}}),
            json({{"error", "no resource with id " + std::to_string(rid)}}));
}

TEST(PageScripts, CarryTheKeyAndComeInInjectionOrder) {
  const auto scripts = page_scripts("KEY-0123456789abcdef");
  // ASSERT stops the test here on a wrong count, since the lines below index up to scripts[2]. The
  // order matters: the first script carries the key and the message handler, the later ones the
  // notification and address opening.
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_NE(scripts[0].find("\"KEY-0123456789abcdef\""), std::string::npos);
  EXPECT_NE(scripts[0].find("window.webkit.messageHandlers.dvHost"), std::string::npos);
  EXPECT_NE(scripts[1].find("'notification_show'"), std::string::npos);
  EXPECT_NE(scripts[2].find("'open_url'"), std::string::npos);
  EXPECT_EQ(channel_delivery_script(7, {{"event", "Finished"}}),
            "window.HostBridge.deliver(7, {\"event\":\"Finished\"});");
}

// The origin ends at the first "/" or "?" after the authority, so path, query and fragment are
// dropped but the port stays. An address without an authority, such as about:blank, gives an empty
// string.
TEST(Origin, IsSchemeAndAuthorityOfTheCallingPage) {
  EXPECT_EQ(origin_of("dunvelo://localhost/index.html#/ar/admin"), "dunvelo://localhost");
  EXPECT_EQ(origin_of("http://127.0.0.1:8787?x"), "http://127.0.0.1:8787");
  EXPECT_EQ(origin_of("about:blank"), "");
}

}  // namespace
}  // namespace dv::bridge
