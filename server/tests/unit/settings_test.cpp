// Platform settings given on the command line (--setting KEY=VALUE).
#include <gtest/gtest.h>

#include <filesystem>

#include "db/migrations.hpp"
#include "platform/settings.hpp"

namespace dv {
namespace {

// Writes settings as KEY=VALUE text into a temporary database, reads them back as typed JSON, and
// expects malformed, unknown or out-of-range input to throw.
TEST(Settings, CommandLineValuesAreTypedAndCheckedLikeStaffEdits) {
  char pattern[] = "/tmp/dunvelo-settings-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  {
    // This inner scope ends the connection, then the database, before their directory is removed.
    auto database = db::open(pattern);
    auto db = database->connect();
    platform::set_setting_from_text(*db, "idle_minutes=5");
    platform::set_setting_from_text(*db, "min_windows=9.0.0");
    EXPECT_EQ(platform::setting(*db, "idle_minutes"), nlohmann::json(5));
    EXPECT_EQ(platform::setting(*db, "min_windows"), nlohmann::json("9.0.0"));
    for (const char* wrong : {"idle_minutes=abc", "idle_minutes=2", "min_windows=9", "no_such_key=1", "=5", "idle"})
      EXPECT_THROW(platform::set_setting_from_text(*db, wrong), std::invalid_argument) << wrong;
    // The refused "abc" and 2 must leave the stored 5 untouched.
    EXPECT_EQ(platform::setting(*db, "idle_minutes"), nlohmann::json(5));
  }
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace dv
