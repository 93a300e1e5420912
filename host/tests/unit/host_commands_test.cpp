/*
 * Runs the host commands through the dispatcher against the fakes: the token store, saving a file,
 * opening an address, and the small service commands. Each test sends calls as the page would and
 * compares the reply envelope, then checks what the fake credential store, dialog, shell, notifier
 * or process recorded. Saving writes to a real temporary folder, so the system's own error texts
 * are part of the expected replies.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "commands/open_url.hpp"
#include "fakes.hpp"

namespace dv::commands {
namespace {

using nlohmann::json;

// The reply of a command that succeeds without a value. A cancelled save and a token_read that
// finds nothing look the same.
const json kOk = {{"ok", nullptr}};

std::string repeat(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// The limit is given in bytes although the text says chars: 2560 bytes are 1280 UTF-16 units.
constexpr const char* kTooLong = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";

TEST(TokenCommands, StoreTheTokenAsUtf16LeUnderTheFixedNames) {
  test::TestHost host;
  EXPECT_EQ(host.call("token_write", {{"value", "a\xC3\xA9\xF0\x9F\x98\x80"}}), kOk);  // a é 😀
  ASSERT_EQ(host.credentials.entries.size(), 1u);
  const auto& [target, entry] = *host.credentials.entries.begin();
  EXPECT_EQ(target, "refresh-token.sd.dunvelo.staff");
  EXPECT_EQ(entry.user_name, "refresh-token");
  // The low byte of each unit comes first: "a" is 61 00, é (U+00E9) is E9 00, and the emoji
  // U+1F600 is the pair D83D DE00, stored as 3D D8 00 DE. That makes 8 bytes, with no terminator.
  EXPECT_EQ(entry.secret, (std::vector<std::uint8_t>{'a', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}));
  EXPECT_EQ(entry.comment, "Dunvelo Staff token store 1.0.0");
  EXPECT_EQ(host.call("token_read"), json({{"ok", "a\xC3\xA9\xF0\x9F\x98\x80"}}));
}

// Two bytes per unit: 1280 letters, Latin or Arabic, fill the 2560 bytes exactly, and so do 640
// emoji of two units each. The 1281 ASCII letters are only 1281 bytes as UTF-8 but 2562 as UTF-16,
// so they are refused.
TEST(TokenCommands, LimitTheSecretTo2560BytesCountedInUtf16Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units, four UTF-8 bytes
  const std::string arabic = "\xD8\xB3";         // one unit, two UTF-8 bytes
  const struct {
    const char* what;
    std::string value;
    bool fits;
  } cases[] = {
      {"1280 ASCII units", std::string(1280, 'x'), true},
      {"1281 ASCII units", std::string(1281, 'x'), false},
      {"1280 Arabic units", repeat(arabic, 1280), true},
      {"640 non-BMP characters", repeat(emoji, 640), true},
      {"640 non-BMP characters and one more unit", repeat(emoji, 640) + "x", false},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    // A new host for each row, so a token stored by one can't satisfy the next.
    test::TestHost host;
    const auto reply = host.call("token_write", {{"value", c.value}});
    if (c.fits) {
      EXPECT_EQ(reply, kOk) << c.what;
      // This covers the empty token as well, which must read back as "" and not as null.
      EXPECT_EQ(host.call("token_read"), json({{"ok", c.value}})) << c.what;
    } else {
      EXPECT_EQ(reply, json({{"error", kTooLong}})) << c.what;
      EXPECT_TRUE(host.credentials.entries.empty()) << c.what;
    }
  }
}

TEST(TokenCommands, ReplaceReadAndClearIdempotently) {
  test::TestHost host;
  EXPECT_EQ(host.call("token_read"), json({{"ok", nullptr}}));  // nothing ever stored
  host.call("token_write", {{"value", "first"}});
  host.call("token_write", {{"value", "second"}});
  EXPECT_EQ(host.call("token_read"), json({{"ok", "second"}}));
  // A refused write keeps the earlier credential.
  EXPECT_EQ(host.call("token_write", {{"value", std::string(1281, 'x')}}), json({{"error", kTooLong}}));
  EXPECT_EQ(host.call("token_read"), json({{"ok", "second"}}));
  EXPECT_EQ(host.call("token_clear"), kOk);
  // The second clear finds no entry, and the store's not_found must count as success.
  EXPECT_EQ(host.call("token_clear"), kOk);
  EXPECT_EQ(host.call("token_read"), json({{"ok", nullptr}}));
}

// token_read doesn't reject: a store error and a secret that isn't valid UTF-16 both look like "no
// token" to the page.
TEST(TokenCommands, ReadFailuresAreNull) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> secret;
    std::uint32_t store_error;
  } cases[] = {
      {"odd byte count", {'a', 0, 'b'}, 0},
      {"unpaired high surrogate", {0x3D, 0xD8, 'a', 0}, 0},
      {"lone low surrogate", {0x00, 0xDE}, 0},
      {"store unreachable", {'a', 0}, platform::store_error::no_such_logon_session},
      {"other store error", {'a', 0}, 5},
  };
  for (const auto& c : cases) {
    test::TestHost host;
    // Put into the store directly, since token_write couldn't produce these bytes. The three rows
    // with store_error 0 reach the decoder; in the other two the store refuses before the secret
    // is read.
    host.credentials.entries["refresh-token.sd.dunvelo.staff"] = {"refresh-token", c.secret, ""};
    host.credentials.fail_with = c.store_error;
    EXPECT_EQ(host.call("token_read"), json({{"ok", nullptr}})) << c.what;
  }
}

// Unlike reading, these pass the failure on. A missing logon session has its own opening words,
// the other known codes are named, and a code without a name, such as 5, is shown as a number.
TEST(TokenCommands, WriteAndClearRejectWithTheStoresText) {
  namespace e = platform::store_error;
  const struct {
    std::uint32_t code;
    const char* text;
  } cases[] = {
      {e::no_such_logon_session, "Couldn't access platform secure storage: Windows ERROR_NO_SUCH_LOGON_SESSION"},
      {e::bad_username, "Platform secure storage failure: Windows ERROR_BAD_USERNAME"},
      {e::invalid_flags, "Platform secure storage failure: Windows ERROR_INVALID_FLAGS"},
      {e::invalid_parameter, "Platform secure storage failure: Windows ERROR_INVALID_PARAMETER"},
      {5, "Platform secure storage failure: Windows error code 5"},
  };
  for (const auto& c : cases) {
    test::TestHost host;
    host.credentials.fail_with = c.code;
    EXPECT_EQ(host.call("token_write", {{"value", "t"}}), json({{"error", c.text}})) << c.code;
    EXPECT_EQ(host.call("token_clear"), json({{"error", c.text}})) << c.code;
  }
}

TEST(TokenCommands, ANameBeyondTheStoresLimitFailsToFormTheEntry) {
  auto config = config::build_host_config();
  // The app id alone fills the 32767 characters allowed for a target, and the target holds
  // "refresh-token." as well, so it goes over. Write and clear report that, while read again gives
  // null.
  config.app_id = std::string(32767, 'a');
  test::TestHost host(config);
  const json refused = {{"error", "Attribute 'target' is longer than platform limit of 32767 chars"}};
  EXPECT_EQ(host.call("token_write", {{"value", "t"}}), refused);
  EXPECT_EQ(host.call("token_clear"), refused);
  EXPECT_EQ(host.call("token_read"), json({{"ok", nullptr}}));
}

// Gives each test an empty folder of its own, named after the seed and the test so that tests
// don't share files. Anything left there by an earlier run is removed first.
class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("dv-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  static std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir;
  test::TestHost host;
};

TEST_F(SaveFile, WritesTheBytesWhereTheUserChoseOffTheMainThreadAndAnswersOnIt) {
  host.save_dialog.answer = dir / "renamed-by-user";
  // The old content is longer than the new, so bytes left over from it would show in the
  // comparison at the end.
  std::ofstream(dir / "renamed-by-user") << "older and longer content";
  EXPECT_EQ(host.call("save_file", {{"name", "dunvelo-orders.csv"}, {"bytes", {104, 105, 0, 255}}}), kOk);
  EXPECT_EQ(host.save_dialog.asked, std::vector<std::string>{"dunvelo-orders.csv"});
  // The dialog is asked on a worker thread, so that waiting for the user doesn't block the main
  // thread.
  EXPECT_NE(host.save_dialog.asked_on, std::this_thread::get_id());
  EXPECT_EQ(host.replied_on, std::this_thread::get_id());  // the page is answered on the main thread
  // The length is given because the bytes contain a zero, which would otherwise end the literal
  // after "hi".
  EXPECT_EQ(contents(dir / "renamed-by-user"), std::string("hi\0\xFF", 4));
}

TEST_F(SaveFile, EmptyBytesCreateAnEmptyFile) {
  host.save_dialog.answer = dir / "empty.csv";
  EXPECT_EQ(host.call("save_file", {{"name", "empty.csv"}, {"bytes", json::array()}}), kOk);
  // Checked first because file_size() throws for a missing file.
  ASSERT_TRUE(std::filesystem::exists(dir / "empty.csv"));
  EXPECT_EQ(std::filesystem::file_size(dir / "empty.csv"), 0u);
}

TEST_F(SaveFile, CancelResolvesWithNullAndWritesNothing) {
  // An empty answer is the user's cancel. It resolves like a successful save, so the page can't
  // tell the two apart.
  host.save_dialog.answer.reset();
  EXPECT_EQ(host.call("save_file", {{"name", "a.csv"}, {"bytes", {1}}}), kOk);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}

TEST_F(SaveFile, AFailedWriteRejectsWithTheSystemsTextAndNumber) {
  // The parent folder is missing and must not be created, so the open fails with ENOENT, number 2
  // on Linux.
  host.save_dialog.answer = dir / "missing-folder" / "a.csv";
  EXPECT_EQ(host.call("save_file", {{"name", "a.csv"}, {"bytes", {1}}}),
            json({{"error", "No such file or directory (os error 2)"}}));
  host.save_dialog.answer = dir;  // a folder cannot be replaced by a file
  EXPECT_EQ(host.call("save_file", {{"name", "a.csv"}, {"bytes", {1}}}),
            json({{"error", "Is a directory (os error 21)"}}));
}

// The scheme decides, in either case of letters, but isn't enough alone: "https:" with nothing
// behind it is refused, and so is an address with a line break in it. Local files, scripts, the
// console's own scheme and relative paths are turned away before the shell is called.
TEST(OpenUrl, OnlyWebMailAndPhoneAddressesReachTheOpener) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://dunvelo.sd/help", true},
      {"http://127.0.0.1:8787/files/x", true},
      {"HTTPS://dunvelo.sd", true},
      {"mailto:ops@dunvelo.sd", true},
      {"tel:+249912345678", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"dunvelo://localhost/index.html", false},
      {"/relative/path", false},
      {"https:", false},
      {"https://dunvelo.sd/\n--flag", false},
      {"ms-settings:", false},
  };
  for (const auto& c : cases) {
    test::TestHost host;
    const auto reply = host.call("open_url", {{"url", c.url}});
    if (c.allowed) {
      EXPECT_EQ(reply, kOk) << c.url;
      ASSERT_EQ(host.shell.opened.size(), 1u) << c.url;
      EXPECT_EQ(host.shell.opened[0].first, c.url);
    } else {
      EXPECT_EQ(reply, json({{"error", std::string("Not allowed to open url ") + c.url}})) << c.url;
      EXPECT_TRUE(host.shell.opened.empty()) << c.url;
    }
  }
}

TEST(OpenUrl, PassesTheOpenersFailureOn) {
  test::TestHost host;
  // The opener's own text becomes the error, with nothing added.
  host.shell.fail_with = "no program handles this address";
  EXPECT_EQ(host.call("open_url", {{"url", "tel:+249"}}), json({{"error", "no program handles this address"}}));
}

TEST(ServiceCommands, AnswerVersionNotificationsAndRestart) {
  test::TestHost host;
  EXPECT_EQ(host.call("app_version"), json({{"ok", "1.0.0"}}));
  EXPECT_EQ(host.call("notification_permission_granted"), json({{"ok", true}}));
  EXPECT_EQ(host.call("notification_request_permission"), json({{"ok", "granted"}}));
  // Title and body sit inside an `options` object, not at the top level of the arguments.
  EXPECT_EQ(host.call("notification_show", {{"options", {{"title", "Dunvelo"}, {"body", "Order #12 paid"}}}}), kOk);
  EXPECT_EQ(host.notifier.shown, (std::vector<std::pair<std::string, std::string>>{{"Dunvelo", "Order #12 paid"}}));
  // The reply isn't compared: the fake's restart() throws after counting, so this call ends in a
  // rejection, where a real restart would not return.
  host.call("restart_app");
  EXPECT_EQ(host.process.restarts, 1);
}

}  // namespace
}  // namespace dv::commands
