// Vehicles: one table of every action for every kind of user in every
// state, then what a change sends back to review, the plate and file checks,
// driver prices, the public page and racing reviews.
#include <map>
#include <thread>
#include <vector>

#include "../pictures.hpp"
#include "files/store.hpp"
#include "harness.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

// Drives the vehicle endpoints over HTTP and checks the answers, the stored state, the audit log
// and the notifications. Most tests get a vehicle from vehicle_in(), which creates it through the
// API as org@ and then writes the wanted state by SQL, run an action on it through act() or
// call(), and compare the outcome with a table of cases. SetUp() must have filled the signed-in
// headers and the city ids before any helper is used. The picture below is the content of every
// file the fixture stores; files differ by id, uploader and purpose.
const std::string jpeg = pictures::jpeg(1600, 1200) + " vehicle picture";

// GoogleTest builds a new fixture object for each test, so the headers, the cities and the plate
// counter start afresh every time.
class Vehicles : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // as() knows these five accounts only; a test that needs another must add it here, or at()
    // throws.
    for (const char* email : {"admin@dunvelo.test", "org@dunvelo.test", "company@dunvelo.test", "driver@dunvelo.test",
                              "partner@dunvelo.test"})
      who_[email] = bearer(sign_in(email));
    // Two cities are needed: body() uses the first, and the city case of the review test moves a
    // vehicle to the second. With fewer active cities, at() throws there.
    auto row = db()->query("SELECT id FROM cities WHERE active = 1 ORDER BY id LIMIT 2");
    while (row.step()) cities_.push_back(row.text(0));
  }

  // The racing test calls this from two threads at once. That works because the map is only read
  // after SetUp(); adding accounts on demand here would need a lock.
  const httplib::Headers& as(const std::string& email) { return who_.at(email); }

  // Gives an empty string for an unknown address, so a mistyped one shows up later as a bad id and
  // not here.
  std::string user_id(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }

  // Puts the file straight into the store instead of uploading it over HTTP. The owner and the
  // purpose are free to choose, which lets a test build files that must be refused.
  std::string file_of(const std::string& email, const std::string& purpose) {
    return files::store_file(*db(), data_dir(), user_id(email), purpose, "image/jpeg", jpeg).id;
  }

  // A full vehicle body with fresh files uploaded by `uploader`.
  Json body(const std::string& plate, const std::string& uploader = "org@dunvelo.test") {
    // The uploader matters because an owner may attach only their own or staff's files, so a body
    // sent by company@ must name company@. The year 2019 and the prices 25000 a day and 600000 a
    // month are the "before" values that the audit test expects.
    return Json{{"type", "salon"},
                {"plate", plate},
                {"city_id", cities_.at(0)},
                {"year", 2019},
                {"driver_available", true},
                {"photo_file_id", file_of(uploader, "vehicle_photo")},
                {"licence_file_id", file_of(uploader, "vehicle_licence")},
                {"prices", Json::array({{{"unit", "day"}, {"price", 25000}}, {{"unit", "month"}, {"price", 600000}}})}};
  }

  // org@'s vehicle, then put straight in the state asked for.
  std::string vehicle_in(const std::string& approval, const std::string& service = "listed") {
    // The counter goes up before use, so the first plate is KRT 101. Each call needs a new one,
    // since a plate already taken is refused with 422.
    const Answer made = call("POST", "/vehicles", body("KRT " + std::to_string(++plates_)), as("org@dunvelo.test"));
    EXPECT_EQ(made.status, 201) << made.body.dump();
    const std::string id = made.body["data"]["id"];
    // Writing the state by SQL skips the review endpoints, so reaching it adds no audit entry and
    // no notice that a later count would pick up. A reason is stored for a rejected vehicle alone;
    // in any other state it is cleared.
    db()->run("UPDATE vehicles SET approval = ?, service_status = ?, rejection_reason = ? WHERE id = ?", approval,
              service, approval == "rejected" ? std::optional<std::string>("Blurred licence") : std::nullopt, id);
    return id;
  }

  // Reads as admin@, who may view a vehicle in any state and of any owner.
  Json record(const std::string& id) {
    return call("GET", "/vehicles/" + id, {}, as("admin@dunvelo.test")).body["data"];
  }

  // Reads the table and not the API, and joins both columns, as in "approved/listed". An unknown
  // id gives an empty string.
  std::string approval_of(const std::string& id) {
    auto row = db()->query("SELECT approval || '/' || service_status FROM vehicles WHERE id = ?", id);
    return row.step() ? row.text(0) : std::string();
  }

  // Turns an action name from the table into its request. The body is always a valid one, so that
  // a refusal comes from the user's rights or the vehicle's state and not from a missing field.
  Answer act(const std::string& action, const httplib::Headers& who, const std::string& id) {
    const std::string path = "/vehicles/" + id;
    if (action == "view") return call("GET", path, {}, who);
    if (action == "change") {
      // The current values are read as admin@, not as `who`: company@ and driver@ cannot view the
      // vehicle, yet must still send a complete change to show that they get a 404 for it.
      Json current = record(id);
      // Type, plate and both files go back as they were, so only unchecked details differ: the day
      // price becomes 30000, and the month price and the year are not sent.
      Json again = {{"type", current["type"]},
                    {"plate", current["plate"]},
                    {"city_id", current["city_id"]},
                    {"driver_available", current["driver_available"]},
                    {"photo_file_id", current["photo_file_id"]},
                    {"licence_file_id", current["licence_file_id"]},
                    {"prices", Json::array({{{"unit", "day"}, {"price", 30000}}})}};
      return call("PATCH", path, again, who);
    }
    if (action == "approve") return call("POST", path + "/approve", Json::object(), who);
    // The audit and notification test looks for this reason in the message to the owner, so the
    // two texts must stay the same.
    if (action == "reject") return call("POST", path + "/reject", Json{{"reason", "Licence expired"}}, who);
    // Pause and resume end up here. Any other name is used as the last part of the path unchanged,
    // so a misspelt action is sent to the server too.
    return call("POST", path + "/" + action, Json::object(), who);
  }

  // Protected, not private, because each TEST_F body is a subclass of the fixture and one of them
  // reads the second city.
  std::vector<std::string> cities_;

 private:
  std::map<std::string, httplib::Headers> who_;
  // Starting at 100 keeps the generated plates apart from KRT 1 to KRT 5, which a test writes by
  // hand. It is not guarded, so vehicle_in() belongs on the test's own thread.
  int plates_ = 100;
};

// One letter per state: under_review, approved, rejected (all listed), then
// approved and paused. y allowed, F 403 FORBIDDEN, S 409 VEHICLE_STATE,
// N 404 NOT_FOUND. org@ owns the vehicles; company@ is another owner.
const ActionRow table[] = {
    {"admin@dunvelo.test", "view", "yyyy"},      {"admin@dunvelo.test", "change", "yyyy"},
    {"admin@dunvelo.test", "approve", "yySy"},   {"admin@dunvelo.test", "reject", "yySy"},
    {"admin@dunvelo.test", "pause", "yyyS"},     {"admin@dunvelo.test", "resume", "SSSy"},
    {"org@dunvelo.test", "view", "yyyy"},        {"org@dunvelo.test", "change", "yyyy"},
    {"org@dunvelo.test", "approve", "FFFF"},     {"org@dunvelo.test", "reject", "FFFF"},
    {"org@dunvelo.test", "pause", "yyyS"},       {"org@dunvelo.test", "resume", "SSSy"},
    {"company@dunvelo.test", "view", "NNNN"},    {"company@dunvelo.test", "change", "NNNN"},
    {"company@dunvelo.test", "approve", "NNNN"}, {"company@dunvelo.test", "reject", "NNNN"},
    {"company@dunvelo.test", "pause", "NNNN"},   {"company@dunvelo.test", "resume", "NNNN"},
    {"driver@dunvelo.test", "view", "NNNN"},     {"driver@dunvelo.test", "change", "NNNN"},
    {"driver@dunvelo.test", "approve", "NNNN"},  {"driver@dunvelo.test", "reject", "NNNN"},
    {"driver@dunvelo.test", "pause", "NNNN"},    {"driver@dunvelo.test", "resume", "NNNN"},
};

TEST_F(Vehicles, every_action_for_every_user_in_every_state) {
  // The order must match the letters of the table. For admin@ and approve, "yySy" puts S at index
  // 2, so approving a rejected vehicle gives 409.
  const std::pair<const char*, const char*> states[] = {
      {"under_review", "listed"}, {"approved", "listed"}, {"rejected", "listed"}, {"approved", "paused"}};
  for (const ActionRow& row : table) {
    for (int i = 0; i < 4; ++i) {
      // Every cell gets its own vehicle, since an allowed action may change the state and spoil
      // the next column. The 24 rows and 4 states make 96 of them.
      const std::string id = vehicle_in(states[i].first, states[i].second);
      const Answer answer = act(row.action, as(row.who), id);
      const std::string what =
          std::string(row.who) + " " + row.action + " in " + states[i].first + "/" + states[i].second;
      expect_as_table_says(answer, row.by_status[i], "VEHICLE_STATE", what);
      if (row.by_status[i] == 'y') {
        EXPECT_EQ(answer.body["data"]["id"], id) << what;
      }
    }
  }
}

TEST_F(Vehicles, owners_create_only_their_own_and_see_only_their_own) {
  Json other = body("KRT 1");
  other["owner_id"] = user_id("company@dunvelo.test");
  EXPECT_EQ(call("POST", "/vehicles", other, as("org@dunvelo.test")).status, 403);
  // The files in this body belong to org@, yet the answer is 403 and not a field error: the
  // driver's role is refused first.
  EXPECT_EQ(call("POST", "/vehicles", body("KRT 2"), as("driver@dunvelo.test")).status, 403);

  // Staff name any active owner, or none for the company.
  Json for_partner = body("KRT 3", "admin@dunvelo.test");
  for_partner["owner_id"] = user_id("partner@dunvelo.test");
  const Answer made = call("POST", "/vehicles", for_partner, as("admin@dunvelo.test"));
  ASSERT_EQ(made.status, 201) << made.body.dump();
  EXPECT_EQ(made.body["data"]["approval"], "under_review");
  EXPECT_EQ(made.body["data"]["service_status"], "listed");
  EXPECT_EQ(made.body["data"]["company_owned"], false);
  Json not_an_owner = body("KRT 4", "admin@dunvelo.test");
  // The driver is a real account but not one that may own vehicles, so the error falls on the
  // field and not on the caller's rights.
  not_an_owner["owner_id"] = user_id("driver@dunvelo.test");
  EXPECT_EQ(call("POST", "/vehicles", not_an_owner, as("admin@dunvelo.test")).body["error"]["fields"]["owner_id"],
            "invalid_value");
  // Leaving owner_id out is what makes a vehicle the company's own when staff create it.
  const Answer company = call("POST", "/vehicles", body("KRT 5", "admin@dunvelo.test"), as("admin@dunvelo.test"));
  ASSERT_EQ(company.status, 201) << company.body.dump();
  EXPECT_EQ(company.body["data"]["company_owned"], true);

  // The owner never changes.
  Json moved = body("KRT 5", "admin@dunvelo.test");
  // org@ would be a valid owner for a new vehicle, so the refusal comes from the change of owner
  // itself, and it holds for staff as well.
  moved["owner_id"] = user_id("org@dunvelo.test");
  EXPECT_EQ(call("PATCH", "/vehicles/" + company.body["data"]["id"].get<std::string>(), moved, as("admin@dunvelo.test"))
                .body["error"]["fields"]["owner_id"],
            "invalid_value");

  const Answer partner_list = call("GET", "/vehicles", {}, as("partner@dunvelo.test"));
  for (const Json& row : partner_list.body["data"]) EXPECT_EQ(row["owner"]["name"], made.body["data"]["owner"]["name"]);
  // The query decodes to " krt  3", with a leading space, small letters and a double space. It
  // must still find KRT 3, so a search is tidied up like a plate.
  const Answer staff_list = call("GET", "/vehicles?q=%20krt%20%203", {}, as("admin@dunvelo.test"));
  ASSERT_EQ(staff_list.body["data"].size(), 1u) << staff_list.body.dump();
  EXPECT_EQ(staff_list.body["data"][0]["plate"], "KRT 3");
  const Answer rejected = call("GET", "/vehicles?approval=rejected&per_page=100", {}, as("admin@dunvelo.test"));
  // This test rejects nothing itself, so the seed has to hold a rejected vehicle; without one the
  // loop would check no row.
  ASSERT_FALSE(rejected.body["data"].empty());
  for (const Json& row : rejected.body["data"]) EXPECT_EQ(row["approval"], "rejected");
  EXPECT_EQ(call("GET", "/vehicles?approval=gone", {}, as("admin@dunvelo.test")).body["error"]["fields"]["approval"],
            "invalid_value");
  // Only staff see the owner's phone.
  EXPECT_TRUE(made.body["data"]["owner"].contains("phone"));
  const std::string id = made.body["data"]["id"];
  // Even the owner, reading their own vehicle, gets no phone member.
  EXPECT_FALSE(call("GET", "/vehicles/" + id, {}, as("partner@dunvelo.test")).body["data"]["owner"].contains("phone"));
}

TEST_F(Vehicles, checked_changes_go_back_to_review_and_prices_do_not) {
  struct Case {
    const char* what;
    const char* field;
    bool back_to_review;
  };
  const Case cases[] = {{"type", "type", true},           {"plate", "plate", true},
                        {"photo", "photo_file_id", true}, {"licence", "licence_file_id", true},
                        {"prices", "prices", false},      {"year", "year", false},
                        {"city", "city_id", false}};
  for (const Case& c : cases) {
    const std::string id = vehicle_in("approved");
    Json current = record(id);
    // The year and the month price are left out in every case, yet the last three still expect
    // "approved". Only the type, the plate and the two files may cause a new review.
    Json changed = {{"type", current["type"]},
                    {"plate", current["plate"]},
                    {"city_id", current["city_id"]},
                    {"driver_available", true},
                    {"photo_file_id", current["photo_file_id"]},
                    {"licence_file_id", current["licence_file_id"]},
                    {"prices", Json::array({{{"unit", "day"}, {"price", 25000}}})}};
    const std::string field = c.field;
    if (field == "type") changed["type"] = "truck";
    if (field == "plate") changed["plate"] = "NEW " + id.substr(0, 6);
    // The new file holds the same picture under another id, so a different id alone counts as a
    // change.
    if (field == "photo_file_id") changed[field] = file_of("org@dunvelo.test", "vehicle_photo");
    if (field == "licence_file_id") changed[field] = file_of("org@dunvelo.test", "vehicle_licence");
    if (field == "prices") changed["prices"] = Json::array({{{"unit", "hour"}, {"price", 900}}});
    if (field == "year") changed["year"] = 2021;
    if (field == "city_id") changed["city_id"] = cities_.at(1);
    const Answer answer = call("PATCH", "/vehicles/" + id, changed, as("org@dunvelo.test"));
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.body.dump();
    EXPECT_EQ(answer.body["data"]["approval"], c.back_to_review ? "under_review" : "approved") << c.what;
  }

  // Any change of a rejected vehicle resubmits it and clears the reason.
  const std::string rejected = vehicle_in("rejected");
  // act() changes prices and leaves the checked fields alone, which would not send an approved
  // vehicle back. For a rejected one it is enough.
  const Answer again = act("change", as("org@dunvelo.test"), rejected);
  EXPECT_EQ(again.body["data"]["approval"], "under_review");
  EXPECT_EQ(again.body["data"]["rejection_reason"], nullptr);
}

TEST_F(Vehicles, a_staff_change_is_audited_with_each_changed_field_before_and_after) {
  struct Case {
    const char* what;
    Json change;   // members replacing those of the vehicle as it is
    Json audited;  // the entry's changes; null: no entry
  };
  // The audit entry writes prices as an object from unit to price, unlike the array of the
  // request. Each changed field holds a pair: the value before, then the value after.
  const Json day_and_month = {{"day", 25000}, {"month", 600000}};
  // One change can touch more than the field that was sent. Dropping the day price or the driver
  // also removes the day's driver price, so driver_prices goes from 5000 for the day to an empty
  // object, and a new type also records the move back to review.
  const Case cases[] = {
      {"a day price of 1 SDG",
       {{"prices", Json::array({{{"unit", "day"}, {"price", 1}}, {{"unit", "month"}, {"price", 600000}}})}},
       {{"prices", {day_and_month, {{"day", 1}, {"month", 600000}}}}}},
      {"a unit no longer offered",
       {{"prices", Json::array({{{"unit", "month"}, {"price", 600000}}})}},
       {{"prices", {day_and_month, {{"month", 600000}}}}, {"driver_prices", {{{"day", 5000}}, Json::object()}}}},
      {"the year", {{"year", 2021}}, {{"year", {2019, 2021}}}},
      {"no driver any more",
       {{"driver_available", false}},
       {{"driver_available", {true, false}}, {"driver_prices", {{{"day", 5000}}, Json::object()}}}},
      {"the type, back to review",
       {{"type", "truck"}},
       {{"type", {"salon", "truck"}}, {"approval", {"approved", "under_review"}}}},
      {"nothing", Json::object(), nullptr},
  };
  for (const Case& c : cases) {
    const std::string id = vehicle_in("approved");
    // The column holds a hundred times the amount shown by the API: 500000 here is the 5000 in the
    // expected entries. The month gets no driver price, so "day" is the only unit listed there.
    db()->run("UPDATE vehicle_prices SET driver_price = 500000 WHERE unit = 'day' AND vehicle_id = ?", id);
    const Json current = record(id);
    // Unlike the body sent by act(), this one repeats the year and both prices. Merged with an
    // empty change it equals the stored vehicle, which the "nothing" case depends on.
    Json changed = {
        {"type", current["type"]},
        {"plate", current["plate"]},
        {"city_id", current["city_id"]},
        {"year", current["year"]},
        {"driver_available", current["driver_available"]},
        {"photo_file_id", current["photo_file_id"]},
        {"licence_file_id", current["licence_file_id"]},
        {"prices", Json::array({{{"unit", "day"}, {"price", 25000}}, {{"unit", "month"}, {"price", 600000}}})}};
    // update() replaces whole members, so a case that gives prices must list every unit it wants
    // to keep.
    changed.update(c.change);
    const Answer answer = call("PATCH", "/vehicles/" + id, changed, as("admin@dunvelo.test"));
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.body.dump();
    const Json entry = last_audit(id);
    // The vehicle was created by its owner and approved by SQL, so an entry found here could only
    // come from the empty change.
    if (c.audited.is_null()) {
      EXPECT_TRUE(entry.is_null()) << c.what << ": " << entry.dump();
      continue;
    }
    EXPECT_EQ(entry["action"], "vehicle.change") << c.what;
    // The whole object is compared, so a field logged without having changed fails the case too.
    EXPECT_EQ(entry["changes"], c.audited) << c.what;
  }
}

TEST_F(Vehicles, plates_are_taken_after_normalising) {
  // Outer spaces go, the double space becomes one and letters turn to capitals: " ab  12 " is
  // stored as "AB 12".
  const Answer first = call("POST", "/vehicles", body(" ab  12 "), as("org@dunvelo.test"));
  ASSERT_EQ(first.status, 201) << first.body.dump();
  EXPECT_EQ(first.body["data"]["plate"], "AB 12");
  // company@ sends its own files, which leaves the plate as the one thing to refuse.
  const Answer second = call("POST", "/vehicles", body("AB 12", "company@dunvelo.test"), as("company@dunvelo.test"));
  EXPECT_EQ(second.status, 422);
  EXPECT_EQ(second.body["error"]["fields"]["plate"], "taken");
  // Its own plate is no clash.
  EXPECT_EQ(act("change", as("org@dunvelo.test"), first.body["data"]["id"]).status, 200);
}

TEST_F(Vehicles, only_own_or_staff_uploads_of_the_right_purpose_are_attached) {
  struct Case {
    const char* what;
    const char* field;
    std::string file;
    bool accepted;
  };
  // Storing a file and then deleting its row gives an id of the right form that no longer leads to
  // anything.
  const std::string gone = file_of("org@dunvelo.test", "vehicle_licence");
  db()->run("DELETE FROM files WHERE id = ?", gone);
  const std::vector<Case> cases = {
      {"another owner's photo", "photo_file_id", file_of("company@dunvelo.test", "vehicle_photo"), false},
      {"another owner's licence", "licence_file_id", file_of("company@dunvelo.test", "vehicle_licence"), false},
      {"a licence as photo", "photo_file_id", file_of("org@dunvelo.test", "vehicle_licence"), false},
      {"an unknown file", "licence_file_id", gone, false},
      {"staff's upload", "photo_file_id", file_of("admin@dunvelo.test", "vehicle_photo"), true},
      {"staff's licence", "licence_file_id", file_of("admin@dunvelo.test", "vehicle_licence"), true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own plate, FL 1 to FL 7, so an accepted vehicle cannot make a later case
    // fail as taken.
    Json given = body("FL " + std::to_string(++n));
    // Only the file under test is swapped; the other one stays a good upload by org@.
    given[c.field] = c.file;
    const Answer answer = call("POST", "/vehicles", given, as("org@dunvelo.test"));
    if (c.accepted) {
      EXPECT_EQ(answer.status, 201) << c.what << ": " << answer.body.dump();
    } else {
      EXPECT_EQ(answer.status, 422) << c.what;
      EXPECT_EQ(answer.body["error"]["fields"][c.field], "invalid_value") << c.what << ": " << answer.body.dump();
    }
  }

  // Staff uploaded the files of org@'s vehicle; org@ keeps them on a change.
  Json by_staff = body("FL 99", "admin@dunvelo.test");
  by_staff["owner_id"] = user_id("org@dunvelo.test");
  const Answer made = call("POST", "/vehicles", by_staff, as("admin@dunvelo.test"));
  ASSERT_EQ(made.status, 201) << made.body.dump();
  // org@ sends back the ids of files that admin@ uploaded, and they must pass the check a second
  // time.
  const Answer kept = act("change", as("org@dunvelo.test"), made.body["data"]["id"]);
  EXPECT_EQ(kept.status, 200) << kept.body.dump();
  EXPECT_EQ(kept.body["data"]["photo_file_id"], by_staff["photo_file_id"]);
}

TEST_F(Vehicles, driver_prices_need_a_price_and_a_driver) {
  const std::string id = vehicle_in("under_review");  // priced by day and month, with a driver
  const auto approve = [&](const Json& driver_prices) {
    return call("POST", "/vehicles/" + id + "/approve", Json{{"driver_prices", driver_prices}},
                as("admin@dunvelo.test"));
  };
  // The vehicle has no hourly price, so there is nothing for a driver's share by the hour to go
  // with.
  EXPECT_EQ(approve({{"hour", 500}}).body["error"]["fields"]["driver_prices"], "no_price");
  // A refused approval must leave the vehicle as it was, not approve it and drop the bad price.
  EXPECT_EQ(approval_of(id), "under_review/listed");
  const Answer approved = approve({{"day", 5000}});
  ASSERT_EQ(approved.status, 200) << approved.body.dump();
  EXPECT_EQ(approved.body["data"]["approval"], "approved");
  for (const Json& price : approved.body["data"]["prices"])
    EXPECT_EQ(price["driver_price"], price["unit"] == "day" ? Json(5000) : Json(nullptr)) << price.dump();

  const std::string without = vehicle_in("under_review");
  // The day price is still there, so the missing driver is the only reason left to refuse.
  db()->run("UPDATE vehicles SET driver_available = 0 WHERE id = ?", without);
  const Answer refused = call("POST", "/vehicles/" + without + "/approve", Json{{"driver_prices", {{"day", 1}}}},
                              as("admin@dunvelo.test"));
  EXPECT_EQ(refused.body["error"]["fields"]["driver_prices"], "no_driver") << refused.body.dump();
  // The same vehicle can be approved once no driver price is sent.
  EXPECT_EQ(call("POST", "/vehicles/" + without + "/approve", Json::object(), as("admin@dunvelo.test")).status, 200);
}

TEST_F(Vehicles, the_public_page_shows_offered_vehicles_only) {
  const std::pair<const char*, const char*> states[] = {
      {"approved", "listed"}, {"approved", "paused"}, {"under_review", "listed"}, {"rejected", "listed"}};
  for (const auto& [approval, service] : states) {
    const std::string id = vehicle_in(approval, service);
    const Answer answer = call("GET", "/public/vehicles/" + id);
    // Both conditions must hold. Otherwise the answer is 404, the same as for a vehicle that does
    // not exist, so the page gives away nothing about its state.
    const bool offered = std::string(approval) == "approved" && std::string(service) == "listed";
    EXPECT_EQ(answer.status, offered ? 200 : 404) << approval << "/" << service;
    if (!offered) continue;
    const Json& data = answer.body["data"];
    for (const char* hidden : {"plate", "owner", "licence_file_id", "photo_file_id", "licence_url"})
      EXPECT_FALSE(data.contains(hidden)) << hidden;
    // The photo opens without signing in.
    const std::string url = data["photo_url"];
    // The URL comes without a leading slash, so one is put in front.
    EXPECT_EQ(raw("GET", "/" + url, "", "").status, 200) << url;
  }
}

TEST_F(Vehicles, staff_actions_are_audited_and_people_told) {
  const std::string id = vehicle_in("under_review");
  const std::string staff_link = "/admin/vehicles/" + id;
  {
    auto told = db()->query(
        "SELECT count(*) FROM notifications n JOIN users u ON u.id = n.user_id "
        "WHERE n.link = ? AND u.email = 'admin@dunvelo.test'",
        staff_link);
    ASSERT_TRUE(told.step());
    EXPECT_EQ(told.integer(0), 1) << "staff are told of a vehicle to review";
  }
  // The owner's own pause is not a staff action.
  ASSERT_EQ(act("pause", as("org@dunvelo.test"), id).status, 200);
  // The order matters, because each action starts from the state left by the one before. The last
  // one rejects an approved and paused vehicle, which the table allows.
  for (const char* action : {"resume", "approve", "pause", "reject"})
    ASSERT_EQ(act(action, as("admin@dunvelo.test"), id).status, 200) << action;
  std::vector<std::string> audited;
  {
    auto rows =
        db()->query("SELECT action FROM audit_log WHERE subject_type = 'vehicle' AND subject_id = ? ORDER BY id", id);
    while (rows.step()) audited.push_back(rows.text(0));
  }
  // Equality of the full list also shows that the owner's pause was not logged; it would stand
  // first.
  EXPECT_EQ(audited,
            (std::vector<std::string>{"vehicle.resume", "vehicle.approve", "vehicle.pause", "vehicle.reject"}));
  // Newest first, because earlier actions may have sent the owner other messages under the same
  // link.
  auto last = db()->query("SELECT n.body_en FROM notifications n WHERE n.link = ? AND n.user_id = ? ORDER BY n.id DESC",
                          "/my-vehicles/" + id, user_id("org@dunvelo.test"));
  ASSERT_TRUE(last.step());
  EXPECT_NE(last.text(0).find("Licence expired"), std::string::npos) << last.text(0);
}

TEST_F(Vehicles, racing_reviews_change_the_state_once) {
  const auto twice = [&](const std::string& id, const std::string& action, const Json& body) {
    // Sized before the threads start, so each writes to its own element and nothing moves in
    // memory.
    std::vector<Answer> answers(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
      threads.emplace_back(
          [&, i] { answers[i] = call("POST", "/vehicles/" + id + "/" + action, body, as("admin@dunvelo.test")); });
    for (auto& thread : threads) thread.join();
    return answers;
  };
  // Counts every notice under the owner's link, so creating the vehicle must not have sent one.
  // count(*) always returns a row, so the result of step() needs no check.
  const auto owner_told = [&](const std::string& id) {
    auto row = db()->query("SELECT count(*) FROM notifications WHERE link = ?", "/my-vehicles/" + id);
    row.step();
    return row.integer(0);
  };
  // Which request comes first varies from run to run, so the race is repeated on new vehicles.
  for (int round = 0; round < 3; ++round) {
    // One rejection wins; the other finds the vehicle rejected already.
    const std::string rejected = vehicle_in("under_review");
    const auto rejections = twice(rejected, "reject", Json{{"reason", "Unclear"}});
    // Each comparison counts as 1 or 0, so a sum of 1 means exactly one success, whichever thread
    // had it.
    EXPECT_EQ((rejections[0].status == 200) + (rejections[1].status == 200), 1);
    EXPECT_EQ((rejections[0].error_code() == "VEHICLE_STATE") + (rejections[1].error_code() == "VEHICLE_STATE"), 1);
    EXPECT_EQ(owner_told(rejected), 1);

    // A second approval only saves the driver prices again: the owner is told once.
    const std::string approved = vehicle_in("under_review");
    // Approving an approved vehicle is allowed, unlike rejecting a rejected one, so both answers
    // are 200 and only the number of notices shows that the state changed once.
    const auto approvals = twice(approved, "approve", Json::object());
    EXPECT_EQ(approvals[0].status, 200);
    EXPECT_EQ(approvals[1].status, 200);
    EXPECT_EQ(approval_of(approved), "approved/listed");
    EXPECT_EQ(owner_told(approved), 1);
  }
}

}  // namespace
}  // namespace dv::test
