/*
 * Reads the public list of states and their cities through the API and holds it against the data
 * the test database starts with. One test walks the whole answer for counts, identifiers, names
 * and coordinates, one compares five capitals with fixed positions, and one switches rows off in
 * the database before asking again. Order matters to them: Khartoum has to come first, and a
 * capital has to be the first city of its state.
 */
#include <set>

#include "harness.hpp"

namespace dv::test {
namespace {

class ReferenceStates : public ApiTest {};

TEST_F(ReferenceStates, EighteenStatesOfSudanWithCitiesInsideTheCountry) {
  const Answer answer = call("GET", "/reference/states");  // signed out
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  const Json& states = answer.body["data"];
  ASSERT_EQ(states.size(), 18u);

  // Sets drop duplicates, so a size of 18 after the loop shows that no two states share a name in
  // either language.
  std::set<std::string> names_ar, names_en, ids;
  for (const Json& state : states) {
    EXPECT_EQ(state["id"].get<std::string>().size(), 26u);
    ids.insert(state["id"].get<std::string>());
    names_ar.insert(state["name_ar"].get<std::string>());
    names_en.insert(state["name_en"].get<std::string>());
    ASSERT_FALSE(state["cities"].empty()) << state["name_en"];
    for (const Json& city : state["cities"]) {
      const std::string name = city["name_en"];
      EXPECT_EQ(city["id"].get<std::string>().size(), 26u) << name;
      // insert gives false for an id already seen, so a city that repeats an earlier city's id, or
      // its own state's, fails.
      EXPECT_TRUE(ids.insert(city["id"].get<std::string>()).second) << name << ": ids are unique";
      EXPECT_EQ(city["state_id"], state["id"]) << name;
      EXPECT_FALSE(city["name_ar"].get<std::string>().empty()) << name;
      // The platform's delivery-point bounds; a slip of sign or order lands outside.
      EXPECT_GE(city["lat"].get<double>(), 8.0) << name;
      EXPECT_LE(city["lat"].get<double>(), 23.5) << name;
      EXPECT_GE(city["lng"].get<double>(), 21.0) << name;
      EXPECT_LE(city["lng"].get<double>(), 39.5) << name;
    }
  }
  EXPECT_EQ(names_ar.size(), 18u);
  EXPECT_EQ(names_en.size(), 18u);
}

TEST_F(ReferenceStates, CapitalsAtTheirPlaces) {
  const Json states = call("GET", "/reference/states").body["data"];
  struct Capital {
    const char* state;
    const char* city;
    const char* city_ar;
    double lat, lng;
  };
  const Capital capitals[] = {
      {"Khartoum", "Khartoum", "الخرطوم", 15.50, 32.56},     {"Red Sea", "Port Sudan", "بورتسودان", 19.62, 37.22},
      {"North Darfur", "El Fasher", "الفاشر", 13.63, 25.35}, {"Al Jazirah", "Wad Madani", "ود مدني", 14.40, 33.52},
      {"River Nile", "Ad Damir", "الدامر", 17.59, 33.96},
  };
  EXPECT_EQ(states[0]["name_en"], "Khartoum");
  for (const Capital& capital : capitals) {
    const Json* city = nullptr;
    // city points into states, which outlives it; a state missing from the answer leaves it null.
    for (const Json& state : states)
      if (state["name_en"] == capital.state) city = &state["cities"][0];
    ASSERT_NE(city, nullptr) << capital.state;
    EXPECT_EQ((*city)["name_en"], capital.city);
    EXPECT_EQ((*city)["name_ar"], capital.city_ar);
    EXPECT_NEAR((*city)["lat"].get<double>(), capital.lat, 0.05) << capital.city;
    EXPECT_NEAR((*city)["lng"].get<double>(), capital.lng, 0.05) << capital.city;
  }
}

TEST_F(ReferenceStates, LeavesOutWhatStaffSwitchedOff) {
  {
    // The lease ends with this block, before the request is sent.
    auto lease = db();
    lease->run("UPDATE states SET active = 0 WHERE name_en = 'Kassala'");
    lease->run("UPDATE cities SET active = 0 WHERE name_en = 'Omdurman'");
  }
  const Json states = call("GET", "/reference/states").body["data"];
  EXPECT_EQ(states.size(), 17u);
  for (const Json& state : states) {
    EXPECT_NE(state["name_en"], "Kassala");
    for (const Json& city : state["cities"]) EXPECT_NE(city["name_en"], "Omdurman");
  }
  // Khartoum is still first and keeps two cities without Omdurman.
  EXPECT_EQ(states[0]["cities"].size(), 2u);
}

}  // namespace
}  // namespace dv::test
