// The page scripts run in Node against a stand-in page (tests/data/page).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/page_scripts.hpp"
#include "update_test_support.hpp"

namespace dv::bridge {
namespace {

using nlohmann::json;

// Each script goes to its own numbered file, and the paths are passed to the harness in the order
// page_scripts returned them. The harness must print a single JSON document on its standard output
// and exit with status 0. A failed start or another status throws, and so does output that does
// not parse.
json run_page(const std::string& key) {
  test::TempDir dir;
  const auto scripts = page_scripts(key);
  std::string command = std::string(DV_NODE) + " " + DV_TEST_DATA + "/page/harness.mjs";
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    const auto file = dir.path() / (std::to_string(i) + ".js");
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before Node opens it.
    std::ofstream(file) << scripts[i];
    command += " " + file.string();
  }
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  // Output longer than the buffer arrives in several reads. A null pipe skips the loop and is
  // reported by the throw below.
  for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  if (!pipe || ::pclose(pipe) != 0) throw std::runtime_error("page harness failed: " + command);
  return json::parse(output);
}

class PageScriptsInAPage : public ::testing::Test {
 protected:
  // The harness runs once for the suite, and the tests look at different parts of that one result.
  static void SetUpTestSuite() { page = new json(run_page("k3y-0123456789abcdef")); }
  static void TearDownTestSuite() { delete page; }
  static inline json* page = nullptr;

  // Messages keep the order in which the page posted them, so a test may index the result.
  static json posted(const std::string& cmd) {
    json out = json::array();
    for (const auto& m : (*page)["posted"])
      if (m["cmd"] == cmd) out.push_back(m);
    return out;
  }
};

TEST_F(PageScriptsInAPage, HostBridgeInvokesWithTheKeyAndUnwrapsReplies) {
  EXPECT_EQ((*page)["inHost"], true);
  EXPECT_EQ((*page)["resolved"], "1.0.0");
  EXPECT_EQ((*page)["rejected"], "Command x not found");
  EXPECT_EQ((*page)["replaceable"], false);
  EXPECT_EQ((*page)["channel"], json::array({{{"event", "Finished"}}}));
  EXPECT_EQ(posted("x"), json::array({{{"key", "k3y-0123456789abcdef"}, {"cmd", "x"}, {"args", {{"a", 1}}}}}));
  // A call made without arguments still carries an empty object, not null.
  EXPECT_EQ(posted("app_version")[0]["args"], json::object());
}

TEST_F(PageScriptsInAPage, NotificationsGoToTheHostWithAReadOnlyPermission) {
  EXPECT_EQ((*page)["permission"], "granted");
  EXPECT_EQ((*page)["readonly"], "Readonly property");
  EXPECT_EQ((*page)["optionsFrozen"], true);
  const auto shown = posted("notification_show");
  // Stops the test here on a wrong count, since the next lines index both entries.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0]["args"], json({{"options", {{"body", "Order #12 paid"}, {"title", "Dunvelo"}}}}));
  EXPECT_EQ(shown[1]["args"], json({{"options", {{"title", "Bare"}}}}));
  EXPECT_EQ((*page)["requestedPrompt"], "default");
  EXPECT_EQ((*page)["requestedDenied"], "denied");
}

TEST_F(PageScriptsInAPage, LinksThatWouldOpenAWindowGoToTheSystemOpener) {
  const auto& links = (*page)["links"];
  const struct {
    const char* name;
    const char* opened;  // nullptr: left to the page
  } cases[] = {
      {"blankHttps", "https://dunvelo.sd/help"},
      {"ctrlMailto", "mailto:ops@dunvelo.sd"},
      {"baseTarget", "tel:+249912345678"},
      {"sameWindow", nullptr},
      {"altHeld", nullptr},
      {"middleButton", nullptr},
      {"cancelled", nullptr},
      {"consoleScreen", nullptr},
  };
  // An opened link must be both cancelled in the page and posted once as open_url. For the others
  // the loop checks just that nothing was posted.
  for (const auto& c : cases) {
    const auto& link = links[c.name];
    if (c.opened) {
      EXPECT_EQ(link["prevented"], true) << c.name;
      ASSERT_EQ(link["posted"].size(), 1u) << c.name;
      EXPECT_EQ(link["posted"][0]["cmd"], "open_url") << c.name;
      EXPECT_EQ(link["posted"][0]["args"], json({{"url", c.opened}})) << c.name;
    } else {
      EXPECT_EQ(link["posted"], json::array()) << c.name;
    }
  }
  // A plain link in the same window must keep its default action, or the page could no longer
  // navigate.
  EXPECT_EQ(links["sameWindow"]["prevented"], false);
}

}  // namespace
}  // namespace dv::bridge
