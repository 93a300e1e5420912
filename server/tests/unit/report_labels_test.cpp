// The report files' labels are a copy of the console's catalogue texts. This
// keeps the copy equal to the catalogues, both ways for every group it copies,
// so a label changed or added on one side fails until the other follows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "reports/labels.hpp"

namespace dv::reports {
namespace {

using Json = nlohmann::json;

Json catalogue(const std::string& lang) {
  std::ifstream in(std::string(DV_CONSOLE_I18N) + "/" + lang + ".json");
  EXPECT_TRUE(in) << lang;
  return Json::parse(in);
}

Json::json_pointer pointer(std::string_view key) {
  std::string path;
  for (const char c : key) path += c == '.' ? '/' : c;
  return Json::json_pointer("/" + path);
}

std::string group_of(std::string_view key) { return std::string(key.substr(0, key.rfind('.'))); }

TEST(ReportLabels, EqualTheConsoleCatalogues) {
  const Json ar = catalogue("ar"), en = catalogue("en");
  std::set<std::string> groups;
  for (const auto& [key, texts] : labels()) {
    SCOPED_TRACE(std::string(key));
    groups.insert(group_of(key));
    ASSERT_TRUE(ar.contains(pointer(key)) && en.contains(pointer(key)));
    EXPECT_EQ(ar.at(pointer(key)), texts.ar);
    EXPECT_EQ(en.at(pointer(key)), texts.en);
  }
  for (const auto& group : groups) {
    for (const auto& [name, text] : en.at(pointer(group)).items()) {
      EXPECT_TRUE(labels().count(group + "." + name)) << group << "." << name << " is missing from the copy";
    }
  }
  for (const auto* group : {"reports.columns", "reports.services", "roles", "orders.status", "rental.status",
                            "fleet.status", "quotes.status", "solutions.status"})
    EXPECT_TRUE(groups.count(group)) << group;
}

}  // namespace
}  // namespace dv::reports
