// Two staff editing one record: each save and each decision sends back the
// version its screen was read at, and the one made on a stale read is
// refused (409 STALE) instead of undoing the other's change.
#include <functional>
#include <vector>

#include "files/store.hpp"
#include "harness.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

// Drives the HTTP API as one signed-in admin and checks that a write carrying an outdated version
// is answered 409 STALE and leaves the stored record as the first write made it. Records are read
// through data(), turned into a body that repeats the version read, and sent twice from that one
// read, so the first write makes the second stale. One test follows a vehicle form, one follows
// decisions on a vehicle and an account, and the last runs the same read, save, save, read
// sequence over a table of Kind rows.
class StaleEdits : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    admin_ = bearer(sign_in("admin@dunvelo.test"));
  }

  // A status other than 200 is recorded as a failure but does not stop the helper, so callers
  // assert on what came back, such as its version, before they build on it.
  Json data(const std::string& path) {
    const Answer answer = call("GET", path, {}, admin_);
    EXPECT_EQ(answer.status, 200) << path << " " << answer.body.dump();
    return answer.body["data"];
  }

  // Gives the first column of the first row, or an empty string when the query finds nothing. The
  // statement takes no bound values, so it has to be complete as written.
  std::string id_of(const std::string& sql) {
    auto row = db()->query(sql);
    return row.step() ? row.text(0) : std::string();
  }

  // A staff vehicle, as its screen reads it.
  Json new_vehicle() {
    const std::string admin_id = id_of("SELECT id FROM users WHERE email = 'admin@dunvelo.test'");
    // Puts the picture into the store directly, without an upload request, and returns the new
    // file's id. The admin who then posts the vehicle is also the one the file is stored for.
    const auto file = [&](const char* purpose) {
      return files::store_file(*db(), data_dir(), admin_id, purpose, "image/jpeg", "\xFF\xD8\xFF\xE0 picture"s).id;
    };
    const Answer made = call("POST", "/vehicles",
                             Json{{"type", "salon"},
                                  {"plate", "KRT 900"},
                                  {"city_id", id_of("SELECT id FROM cities WHERE active = 1 ORDER BY id LIMIT 1")},
                                  {"year", 2019},
                                  {"driver_available", false},
                                  {"photo_file_id", file("vehicle_photo")},
                                  {"licence_file_id", file("vehicle_licence")},
                                  {"prices", Json::array({{{"unit", "day"}, {"price", 25000}}})}},
                             admin_);
    EXPECT_EQ(made.status, 201) << made.body.dump();
    // Read back with a GET instead of using the creation answer, so the tests start from the
    // record and version a screen would get.
    return data("/vehicles/" + made.body["data"]["id"].get<std::string>());
  }

  // The vehicle's form as the console sends it, at the version it was read at.
  static Json vehicle_form(const Json& vehicle) {
    // Each price is rebuilt from its unit and price alone, so anything else a price row holds is
    // not sent back.
    Json prices = Json::array();
    for (const Json& price : vehicle["prices"]) prices.push_back({{"unit", price["unit"]}, {"price", price["price"]}});
    return {{"type", vehicle["type"]},
            {"plate", vehicle["plate"]},
            {"city_id", vehicle["city_id"]},
            {"year", vehicle["year"]},
            {"driver_available", vehicle["driver_available"]},
            {"photo_file_id", vehicle["photo_file_id"]},
            {"licence_file_id", vehicle["licence_file_id"]},
            {"prices", prices},
            {"version", vehicle["version"]}};
  }

  httplib::Headers admin_;
};

TEST_F(StaleEdits, a_vehicle_saved_from_an_older_read_keeps_the_other_tabs_change) {
  const Json read = new_vehicle();  // both tabs open it here
  ASSERT_TRUE(read.contains("version")) << read.dump();
  Json tab_a = vehicle_form(read);
  tab_a["year"] = 2021;
  // Tab B's form also repeats the year 2019 it was read with. If its save were accepted after tab
  // A's, the year would fall back from 2021 to 2019 although tab B only meant to change the price.
  Json tab_b = vehicle_form(read);
  tab_b["prices"] = Json::array({{{"unit", "day"}, {"price", 31000}}});

  const std::string path = "/vehicles/" + read["id"].get<std::string>();
  const Answer saved = call("PATCH", path, tab_a, admin_);
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  // The test asks only that the version grows, not by how much.
  EXPECT_GT(saved.body["data"]["version"], read["version"]);
  const Answer stale = call("PATCH", path, tab_b, admin_);
  EXPECT_EQ(stale.status, 409) << stale.body.dump();
  EXPECT_EQ(stale.error_code(), "STALE");

  const Json now = data(path);
  EXPECT_EQ(now["year"], 2021);
  // The refused form must have no partial effect: 25000 is still the price the vehicle was created
  // with, not tab B's 31000.
  EXPECT_EQ(now["prices"][0]["price"], 25000);
  // Saved again from what is stored now, tab B's price goes in.
  tab_b = vehicle_form(now);
  tab_b["prices"] = Json::array({{{"unit", "day"}, {"price", 31000}}});
  EXPECT_EQ(call("PATCH", path, tab_b, admin_).status, 200);
  EXPECT_EQ(data(path)["year"], 2021);
}

TEST_F(StaleEdits, a_decision_is_taken_only_on_the_state_it_was_offered_in) {
  const Json read = new_vehicle();
  ASSERT_TRUE(read.contains("version")) << read.dump();
  const std::string path = "/vehicles/" + read["id"].get<std::string>();
  // The approval moves the version on, so the rejection below, sent with the version from before
  // it, is stale.
  ASSERT_EQ(call("POST", path + "/approve", Json{{"version", read["version"]}}, admin_).status, 200);
  const Answer reject =
      call("POST", path + "/reject", Json{{"reason", "Blurred"}, {"version", read["version"]}}, admin_);
  EXPECT_EQ(reject.status, 409) << reject.body.dump();
  EXPECT_EQ(reject.error_code(), "STALE");
  EXPECT_EQ(data(path)["approval"], "approved");

  const std::string pending = id_of("SELECT id FROM users WHERE email = 'pending@dunvelo.test'");
  const Json account = data("/users?q=pending@dunvelo.test")[0];
  // The search may list any match first, so its first row is checked against the id in the
  // database before decisions are sent to that account.
  ASSERT_EQ(account["id"], pending);
  ASSERT_TRUE(account.contains("version")) << account.dump();
  ASSERT_EQ(call("POST", "/users/" + pending + "/approve", Json{{"version", account["version"]}}, admin_).status, 200);
  // Suspending is allowed from active: only the version tells that the screen showed a pending account.
  const Answer late =
      call("POST", "/users/" + pending + "/suspend", Json{{"reason", "No"}, {"version", account["version"]}}, admin_);
  EXPECT_EQ(late.status, 409) << late.body.dump();
  EXPECT_EQ(late.error_code(), "STALE");
  EXPECT_EQ(data("/users?q=pending@dunvelo.test")[0]["status"], "active");
}

// Every kind of record staff edit with a form: read it, save a change with
// the version read, then a second change from the same read. The second is
// refused and the first stays.
struct Kind {
  const char* name;
  const char* list;                              // read from here
  std::function<Json(const Json& data)> pick;    // the record in what was read
  std::function<std::string(const Json&)> path;  // where its form is saved
  const char* method;
  std::function<Json(const Json& record, int mark)> form;  // the saved form, `mark` told apart
  const char* shows;                                       // the member `mark` shows in
};

// Works on its own copy, so the record read stays whole for the second form. Erasing a member the
// record does not have does nothing, which lets one list serve several kinds.
Json without(Json record, std::initializer_list<const char*> members) {
  for (const char* member : members) record.erase(member);
  return record;
}

auto member(const char* name) {
  return [name](const Json& data) { return data[name]; };
}
// An empty name means the data is itself the list: first_of("states") picks data["states"][0],
// first_of("") picks data[0].
auto first_of(const char* name) {
  return [name](const Json& data) { return name[0] ? data[name][0] : data[0]; };
}
auto whole_answer() {
  return [](const Json& data) { return data; };
}
auto under(std::string collection) {
  return [collection](const Json& record) { return collection + "/" + record["id"].get<std::string>(); };
}
auto at(std::string path) {
  return [path](const Json&) { return path; };
}
// The record's own members back, with one text marked.
auto marked(const char* text) {
  return [text](const Json& record, int mark) {
    // The version is not among the members removed, so it goes back as read; without it the second
    // save would not show as stale.
    Json form = without(record, {"id", "photo_url", "updated_at", "slug", "cities", "code"});
    // With "name_en" the two saves send "name_en 1" and "name_en 2", so the stored text tells
    // which of them went in.
    form[text] = std::string(text) + " " + std::to_string(mark);
    return form;
  };
}

TEST_F(StaleEdits, of_every_kind_the_second_save_from_one_read_is_refused) {
  const std::vector<Kind> kinds = {
      {"general settings", "/settings", member("values"), at("/settings"), "PUT",
       [](const Json& record, int mark) {
         return Json{{"unpaid_hours", 30 + mark}, {"version", record["version"]}};
       },
       "unpaid_hours"},
      {"delivery rates", "/settings", first_of("delivery_categories"),
       [](const Json& record) { return "/settings/delivery-categories/" + record["code"].get<std::string>(); }, "PUT",
       [](const Json& record, int mark) {
         Json form = without(record, {"code"});
         form["base_fee"] = 100 + mark;
         return form;
       },
       "base_fee"},
      {"bank account", "/settings", first_of("bank_accounts"), under("/settings/bank-accounts"), "PUT",
       marked("bank_name"), "bank_name"},
      {"state", "/settings", first_of("states"), under("/settings/states"), "PUT", marked("name_en"), "name_en"},
      {"city", "/settings", [](const Json& data) { return data["states"][0]["cities"][0]; }, under("/settings/cities"),
       "PUT", marked("name_en"), "name_en"},
      {"page", "/content/pages", first_of(""),
       [](const Json& record) { return "/content/pages/" + record["slug"].get<std::string>(); }, "PUT",
       marked("title_en"), "title_en"},
      {"team member", "/content/team", first_of(""), under("/content/team"), "PUT", marked("title_en"), "title_en"},
      {"question", "/content/faqs", first_of(""), under("/content/faqs"), "PUT", marked("question_en"), "question_en"},
      {"contact details", "/public/contacts", whole_answer(), at("/content/contacts"), "PUT", marked("address_en"),
       "address_en"},
      {"catalogue", "/catalogs", first_of(""), under("/catalogs"), "PATCH",
       [](const Json& record, int mark) {
         return Json{{"title", "Catalogue " + std::to_string(mark)}, {"version", record["version"]}};
       },
       "title"},
      {"product", "/products", first_of(""), under("/products"), "PATCH",
       [](const Json& record, int mark) {
         return Json{
             {"name", "Product " + std::to_string(mark)}, {"unit", record["unit"]}, {"version", record["version"]}};
       },
       "name"},
      {"organization", "/users?role=organization", first_of(""), under("/users"), "PATCH",
       [](const Json& record, int mark) {
         // Mark 1 sends the other type and mark 2 the type that was read. For a company, mark 1
         // gives "organization" and mark 2 "company", so an accepted second save would undo the
         // first.
         return Json{{"organization_type",
                      (record["organization_type"] == "company") == (mark == 1) ? "organization" : "company"},
                     {"version", record["version"]}};
       },
       "organization_type"},
  };
  for (const Kind& kind : kinds) {
    const Json read = kind.pick(data(kind.list));
    // An assertion here ends the whole loop, so the kinds after a failing one are not tried;
    // kind.name in the message tells which it was.
    ASSERT_TRUE(read.is_object() && read.contains("version")) << kind.name << " " << read.dump();
    const std::string path = kind.path(read);
    const Answer first = call(kind.method, path, kind.form(read, 1), admin_);
    ASSERT_EQ(first.status, 200) << kind.name << " " << first.body.dump();
    // Built from the same read as the first save, so it carries the version from before that save.
    const Answer second = call(kind.method, path, kind.form(read, 2), admin_);
    EXPECT_EQ(second.status, 409) << kind.name << " " << second.body.dump();
    EXPECT_EQ(second.error_code(), "STALE") << kind.name;
    // Read again by position, so the record has to keep its place in the list after the change.
    // The member must match the first save's answer.
    EXPECT_EQ(kind.pick(data(kind.list))[kind.shows], first.body["data"][kind.shows]) << kind.name;
  }
}

}  // namespace
}  // namespace dv::test
