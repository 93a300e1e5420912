// Platform settings: every limit of every settings record, who may edit,
// what GET /settings holds, what a change affects at once, and its audit.
#include "harness.hpp"

namespace dv::test {
namespace {

// Fixture for the settings tests. It signs in an admin before a test starts, reads settings back
// through the API, and looks straight into the database for ids and audit entries, so a test can
// compare what was answered with what was stored.
class Settings : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    admin_ = bearer(sign_in("admin@dunvelo.test"));
  }

  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value. A status other than 200 is therefore recorded as a failure while the calling test
  // carries on.
  Json settings() {
    const Answer answer = call("GET", "/settings", std::nullopt, admin_);
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    return answer.body["data"];
  }

  // First column of the first row as text, or an empty string when no row matches. An empty `arg`
  // means the statement has no placeholder, so this helper cannot bind an empty string as a value.
  std::string one(const std::string& sql, const std::string& arg = "") {
    auto row = arg.empty() ? db()->query(sql) : db()->query(sql, arg);
    return row.step() ? row.text(0) : std::string();
  }

  // The newest audit entry of an action: its subject id and its changes.
  std::pair<std::string, Json> last_audit(const std::string& action) {
    // Newest is judged by the highest id, so calling this right after a change gives that change,
    // provided no later entry has the same action.
    auto row =
        db()->query("SELECT subject_id, changes FROM audit_log WHERE action = ? ORDER BY id DESC LIMIT 1", action);
    // Without an entry the result is an empty subject and JSON null, which makes a comparison with
    // expected changes fail cleanly instead of reading a row that is not there.
    if (!row.step()) return {"", nullptr};
    return {row.text(0), row.is_null(1) ? Json(nullptr) : Json::parse(row.text(1))};
  }

  // A count without GROUP BY gives one row even when nothing matches, so std::stoi receives "0"
  // and not an empty string, on which it would throw.
  int audit_count(const std::string& action) {
    return std::stoi(one("SELECT count(*) FROM audit_log WHERE action = ?", action));
  }

  httplib::Headers admin_;
};

// Where a limit case sends its body: each record with a full valid body and
// one field replaced. Bank accounts, states and cities are changed in place
// (PUT), so the accepted names never clash with each other.
struct Target {
  const char* method;
  std::string path;
  // An empty object marks a record whose members are all optional. The general settings are saved
  // that way: a body names just the members to change.
  Json valid;
};

// Each case sends a valid body with one member replaced and expects either 200 or a 422 that names
// that member alone. Limits are tried on both sides where it matters: `idle_minutes` refuses 4,
// takes 5 and 240, and refuses 241. Accepted cases really are saved, so later ones run against
// changed records; that does no harm, because the bodies of the other records are complete and
// replace whatever was saved before.
TEST_F(Settings, EveryLimitOfEveryRecord) {
  // Any account would do here, since the full body overwrites its bank, names, number, currency
  // and state.
  const std::string bank_id = one("SELECT id FROM bank_accounts ORDER BY rowid LIMIT 1");
  // The state and the city must be the very rows their valid bodies describe. Sending the name
  // Kassala to another state's id would be refused as taken, and the cases that expect 200 would
  // fail.
  const std::string state_id = one("SELECT id FROM states WHERE name_en = 'Kassala'");
  const std::string city_id = one("SELECT id FROM cities WHERE name_en = 'New Halfa'");
  // The keys are the record names used in the case table below. The same map is walked a second
  // time at the end of the test to check which members are required.
  const std::map<std::string, Target> targets = {
      {"general", {"PUT", "/settings", Json::object()}},
      {"rates",
       {"PUT",
        "/settings/delivery-categories/car",
        {{"base_fee", 3000}, {"per_km", 300}, {"per_kg", 20}, {"max_weight_kg", 500}}}},
      {"bank",
       {"PUT",
        "/settings/bank-accounts/" + bank_id,
        {{"bank_name", "Bank of Khartoum"},
         {"account_name", "Dunvelo"},
         {"account_number", "1002"},
         {"currency", "SDG"},
         {"active", true}}}},
      {"state",
       {"PUT", "/settings/states/" + state_id, {{"name_ar", "كسلا"}, {"name_en", "Kassala"}, {"active", true}}}},
      {"city",
       {"PUT",
        "/settings/cities/" + city_id,
        {{"state_id", state_id},
         {"name_ar", "حلفا الجديدة"},
         {"name_en", "New Halfa"},
         {"lat", 15.3},
         {"lng", 35.6},
         {"active", true}}}},
  };
  // An empty code stands for an accepted value, so the table needs no separate column for the
  // expected status.
  const std::string ok;  // accepted
  // One row of the table: which record to send, the member to replace or add, its value, and the
  // error code expected for that member.
  struct Case {
    const char* record;
    const char* field;
    Json value;
    std::string code;
  };
  // The longest name that is accepted and the shortest one that is not, shared by the state and
  // city rows.
  const std::string long80(80, 'x'), long81(81, 'x');
  // Null is a value of its own for commissions and rates and is accepted there, while
  // `idle_minutes`, versions, names and `active` answer it with invalid_type. Numbers in quotes
  // are not converted, and 30.5 is the wrong type for whole minutes although a commission may be
  // 12.5. Two spaces as an account number count as too small, so length is measured after
  // trimming. A `state_id` of the wrong length is too_small, while one of the right length that
  // matches no state is invalid_value.
  const std::vector<Case> cases = {
      {"general", "commission_delivery", -0.01, "too_small"},
      {"general", "commission_delivery", 0, ok},
      {"general", "commission_delivery", 100, ok},
      {"general", "commission_delivery", 100.01, "too_big"},
      {"general", "commission_delivery", "10", "invalid_type"},
      {"general", "commission_delivery", nullptr, ok},
      {"general", "commission_rental", 12.5, ok},
      {"general", "commission_rental", 101, "too_big"},
      {"general", "commission_rental", nullptr, ok},
      {"general", "idle_minutes", 4, "too_small"},
      {"general", "idle_minutes", 5, ok},
      {"general", "idle_minutes", 240, ok},
      {"general", "idle_minutes", 241, "too_big"},
      {"general", "idle_minutes", 30.5, "invalid_type"},
      {"general", "idle_minutes", "30", "invalid_type"},
      {"general", "idle_minutes", nullptr, "invalid_type"},
      {"general", "unpaid_hours", 0, "too_small"},
      {"general", "unpaid_hours", 1, ok},
      {"general", "unpaid_hours", 720, ok},
      {"general", "unpaid_hours", 721, "too_big"},
      {"general", "driver_max_active", 0, "too_small"},
      {"general", "driver_max_active", 1, ok},
      {"general", "driver_max_active", 20, ok},
      {"general", "driver_max_active", 21, "too_big"},
      {"general", "no_driver_alert_hours", 0, "too_small"},
      {"general", "no_driver_alert_hours", 1, ok},
      {"general", "no_driver_alert_hours", 72, ok},
      {"general", "no_driver_alert_hours", 73, "too_big"},
      {"general", "no_driver_alert_hours", true, "invalid_type"},
      {"general", "min_windows", "0.0.0", ok},
      {"general", "min_android", "10.20.300", ok},
      {"general", "min_ios", "1.2", "invalid_format"},
      {"general", "min_ios", "1.2.3.4", "invalid_format"},
      {"general", "min_ios", "v1.2.3", "invalid_format"},
      {"general", "min_ios", 1, "invalid_type"},
      {"general", "min_ios", nullptr, "invalid_type"},
      {"general", "theme", "dark", "unrecognized_keys"},
      {"rates", "base_fee", -0.01, "too_small"},
      {"rates", "base_fee", 0, ok},
      {"rates", "per_km", 100'000'000, ok},
      {"rates", "per_km", 100'000'000.01, "too_big"},
      {"rates", "per_kg", "20", "invalid_type"},
      {"rates", "per_kg", nullptr, ok},
      {"rates", "max_weight_kg", nullptr, ok},
      {"rates", "max_weight_kg", -1, "too_small"},
      {"bank", "bank_name", "", "too_small"},
      {"bank", "bank_name", "B", ok},
      {"bank", "bank_name", std::string(120, 'b'), ok},
      {"bank", "bank_name", std::string(121, 'b'), "too_big"},
      {"bank", "account_name", std::string(160, 'a'), ok},
      {"bank", "account_name", std::string(161, 'a'), "too_big"},
      {"bank", "account_number", "  ", "too_small"},
      {"bank", "account_number", std::string(60, '1'), ok},
      {"bank", "account_number", std::string(61, '1'), "too_big"},
      {"bank", "account_number", 1002, "invalid_type"},
      {"bank", "currency", "USD", ok},
      {"bank", "currency", "EUR", "invalid_value"},
      {"bank", "active", "yes", "invalid_type"},
      {"bank", "active", false, ok},
      {"state", "name_ar", "", "too_small"},
      {"state", "name_ar", "س", ok},
      {"state", "name_en", long80, ok},
      {"state", "name_en", long81, "too_big"},
      {"state", "name_en", nullptr, "invalid_type"},
      {"state", "active", 1, "invalid_type"},
      {"city", "name_ar", long80, ok},
      {"city", "name_ar", long81, "too_big"},
      {"city", "name_en", "", "too_small"},
      {"city", "lat", -90.01, "too_small"},
      {"city", "lat", -90, ok},
      {"city", "lat", 90, ok},
      {"city", "lat", 90.01, "too_big"},
      {"city", "lat", "15.3", "invalid_type"},
      {"city", "lng", -180.01, "too_small"},
      {"city", "lng", -180, ok},
      {"city", "lng", 180, ok},
      {"city", "lng", 180.01, "too_big"},
      {"city", "state_id", "short", "too_small"},
      {"city", "state_id", std::string(26, 'Z'), "invalid_value"},
      {"city", "active", nullptr, "invalid_type"},
  };
  for (const Case& c : cases) {
    // Failures inside the loop print the record, member and value, for example
    // general.idle_minutes = 4, since the line number is the same for all cases.
    SCOPED_TRACE(std::string(c.record) + "." + c.field + " = " + c.value.dump());
    // A record name missing from the map makes at() throw, so a typing mistake in the table cannot
    // pass unnoticed.
    const Target& target = targets.at(c.record);
    Json body = target.valid;
    // For the general settings this leaves a body of one member. For `theme`, which no valid body
    // has, it adds an unknown key instead of replacing a value.
    body[c.field] = c.value;
    const Answer answer = call(target.method, target.path, body, admin_);
    if (c.code.empty()) {
      EXPECT_EQ(answer.status, 200) << answer.body.dump();
    } else {
      EXPECT_EQ(answer.status, 422) << answer.body.dump();
      // Comparing the whole `fields` object also proves that no other member was reported. The
      // extra parentheses keep the comma inside the braces from being read as another macro
      // argument.
      EXPECT_EQ(answer.body["error"]["fields"], (Json{{c.field, c.code}}));
    }
  }
  // Every member but `active` (default true) is required.
  for (const auto& [record, target] : targets) {
    // The general settings have nothing to leave out, and begin() of an empty object must not be
    // dereferenced.
    if (target.valid.empty()) continue;
    Json body = target.valid;
    // Takes the first member that is not `active`, whose absence is allowed. With keys in sorted
    // order a state begins with `active`, so `name_ar` is removed, while for the rates it is
    // `base_fee`. One member per record is tried, not each in turn.
    const std::string field = body.begin().key() == "active" ? std::next(body.begin()).key() : body.begin().key();
    body.erase(field);
    const Answer answer = call(target.method, target.path, body, admin_);
    // A member left out gets the same code as one of the wrong type, so clients cannot tell the
    // two apart by the code.
    EXPECT_EQ(answer.body["error"]["fields"], (Json{{field, "invalid_type"}})) << record;
  }
}

// The number is sent with digits from two different byte ranges, one before the dash and one after
// it. Both must come out as plain digits, with the dash and the leading zero kept, which also
// shows that the number is handled as text.
TEST_F(Settings, AnAccountNumberTypedInArabicDigitsIsStoredInWesternDigits) {
  const Answer added = call("POST", "/settings/bank-accounts",
                            Json{{"bank_name", "Bank of Khartoum"},
                                 {"account_name", "Dunvelo"},
                                 {"account_number", "\xD9\xA0\xD9\xA1\xD9\xA2\xD9\xA3-\xDB\xB4\xDB\xB5\xDB\xB6"},
                                 {"currency", "SDG"}},
                            admin_);
  ASSERT_EQ(added.status, 201) << added.body.dump();
  EXPECT_EQ(added.body["data"]["account_number"], "0123-456");
  // Reading the number back from the list used by the payment forms shows that the converted text
  // was stored and not merely echoed in the answer to the POST.
  const Json listed = call("GET", "/reference/bank-accounts", std::nullopt, admin_).body["data"];
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const Json& bank) {
    return bank["account_number"] == "0123-456";
  })) << listed.dump();
}

// A save is all or nothing: the members are judged together before any of them is written.
TEST_F(Settings, RefusedValuesLeaveEverythingAsItWas) {
  // The compared object includes the version beside the settings, so a refused save must not move
  // that either.
  const Json before = settings()["values"];
  // `idle_minutes` 60 lies within its range of 5 to 240 and would be saved on its own;
  // `unpaid_hours` 0 is below its minimum of 1 and must hold it back.
  const Answer answer = call("PUT", "/settings", Json{{"idle_minutes", 60}, {"unpaid_hours", 0}}, admin_);
  EXPECT_EQ(answer.status, 422);
  EXPECT_EQ(settings()["values"], before) << "one bad value stores none of the others";
}

// Runs through the reading and changing endpoints with two roles that are signed in but not
// admins, and then with nobody signed in.
TEST_F(Settings, OnlyAdminsReachTheSettings) {
  const auto employee = bearer(sign_in("employee@dunvelo.test"));
  const auto organization = bearer(sign_in("org@dunvelo.test"));
  // No record needs to have this id. The expected 403 must come before any lookup, or the answer
  // would be 404 and reveal which ids exist.
  const std::string some_id(26, 'A');
  struct Endpoint {
    const char* method;
    std::string path;
  };
  const Endpoint endpoints[] = {
      {"GET", "/settings"},
      {"PUT", "/settings"},
      {"PUT", "/settings/delivery-categories/car"},
      {"POST", "/settings/bank-accounts"},
      {"PUT", "/settings/bank-accounts/" + some_id},
      {"POST", "/settings/states"},
      {"PUT", "/settings/states/" + some_id},
      {"POST", "/settings/cities"},
      {"PUT", "/settings/cities/" + some_id},
  };
  for (const Endpoint& e : endpoints) {
    SCOPED_TRACE(std::string(e.method) + " " + e.path);
    // A GET carries no body. The others send an empty object, which lacks the required members of
    // an account, a state or a city, so a 403 here also shows that the role is judged before the
    // body is.
    const std::optional<Json> body =
        std::string(e.method) == "GET" ? std::nullopt : std::optional<Json>(Json::object());
    EXPECT_EQ(call(e.method, e.path, body, employee).status, 403);
    EXPECT_EQ(call(e.method, e.path, body, organization).status, 403);
    // Without a bearer token the answer is 401, meaning not signed in, as opposed to 403 for a
    // known user who may not do this.
    EXPECT_EQ(call(e.method, e.path, body).status, 401);
  }
}

// Checks the starting data as well as the shape of the answer. Other tests here lean on the same
// values, such as 30 idle minutes and a delivery commission of 12, so a change to the seed shows
// up in more than one place.
TEST_F(Settings, TheAnswerHoldsEveryRecordInactiveOnesToo) {
  const Json data = settings();
  const Json& values = data["values"];
  // Nine settings and the version they were read at.
  EXPECT_EQ(values.size(), 10u) << values.dump();
  EXPECT_EQ(values["commission_delivery"], 12);
  EXPECT_EQ(values["idle_minutes"], 30);
  EXPECT_EQ(values["unpaid_hours"], 24);
  EXPECT_EQ(values["no_driver_alert_hours"], 2);
  EXPECT_EQ(values["min_windows"], "0.0.0");

  // The codes are collected in the order they arrive, because that order is part of what is
  // checked. It also makes the fixed positions below valid: 1 is the car and 3 the truck.
  std::vector<std::string> codes;
  for (const Json& category : data["delivery_categories"]) {
    codes.push_back(category["code"]);
    // A rate that is not set must be present as null rather than left out, which contains() checks
    // without looking at the value.
    for (const char* rate : {"base_fee", "per_km", "per_kg", "max_weight_kg"})
      EXPECT_TRUE(category.contains(rate)) << rate;
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"motorbike", "car", "pickup", "truck"}));
  EXPECT_EQ(data["delivery_categories"][1]["base_fee"], 3000);
  EXPECT_TRUE(data["delivery_categories"][3]["max_weight_kg"].is_null());

  int inactive_banks = 0;
  // The comparison gives true or false, which adds 1 or 0, so the sum is the number of inactive
  // accounts.
  for (const Json& bank : data["bank_accounts"]) inactive_banks += bank["active"] == false;
  EXPECT_EQ(data["bank_accounts"].size(), 4u);
  EXPECT_EQ(inactive_banks, 1);

  EXPECT_EQ(data["states"].size(), 18u);
  // Points into `data`, which stays alive and unchanged until the end of the test, so the pointer
  // remains good after the loops.
  const Json* abu_hamad = nullptr;
  for (const Json& state : data["states"])
    for (const Json& city : state["cities"]) {
      // A city repeats its state's id although it is nested under that state; the edit request for
      // a city needs that member.
      EXPECT_EQ(city["state_id"], state["id"]);
      if (city["name_en"] == "Abu Hamad") abu_hamad = &city;
    }
  // Fatal, because the next line dereferences the pointer and must not run when the city was not
  // found.
  ASSERT_NE(abu_hamad, nullptr) << "an inactive city is listed for staff";
  EXPECT_EQ((*abu_hamad)["active"], false);
}

// Every part changes a setting as admin and then looks at an endpoint that depends on it in the
// very next request, with no restart and no waiting. Values cached past a save would fail here.
TEST_F(Settings, AChangeTakesEffectAtOnce) {
  const auto org = bearer(sign_in("org@dunvelo.test"));

  // The idle limit.
  ASSERT_EQ(call("PUT", "/settings", Json{{"idle_minutes", 45}}, admin_).status, 200);
  // Read as an organization, which may not open /settings itself but does get the idle limit from
  // this smaller endpoint.
  EXPECT_EQ(call("GET", "/settings/session", std::nullopt, org).body["data"]["idle_minutes"], 45);

  // The oldest Windows version: the next request of an older console is refused.
  httplib::Headers old_console = admin_;
  old_console.emplace("X-App-Version", "1.4.2");
  // The old version is accepted first, so the refusal further down can be put down to the new
  // minimum and not to the header.
  ASSERT_EQ(call("GET", "/settings", std::nullopt, old_console).status, 200);
  // Sent with the plain admin headers, which name no version. Such requests go on working after
  // the minimum is raised, as the rest of this test relies on.
  ASSERT_EQ(call("PUT", "/settings", Json{{"min_windows", "1.5.0"}}, admin_).status, 200);
  const Answer refused = call("GET", "/settings", std::nullopt, old_console);
  EXPECT_EQ(refused.status, 426);
  EXPECT_EQ(refused.error_code(), "UPGRADE_REQUIRED");
  httplib::Headers new_console = admin_;
  // Exactly the minimum, to show that the limit itself is still allowed: 1.4.2 is refused and
  // 1.5.0 is not.
  new_console.emplace("X-App-Version", "1.5.0");
  EXPECT_EQ(call("GET", "/settings", std::nullopt, new_console).status, 200);

  // Rates: the estimate follows them; null parts count as nothing.
  const Json estimate = {{"pickup", {{"lat", 15.0}, {"lng", 32.0}}},
                         {"dropoff", {{"lat", 15.1}, {"lng", 32.0}}},
                         {"weight_kg", 2},
                         {"category", "car"}};
  // Sent without any headers, since the estimate is open to visitors. The same request is priced
  // twice, so the difference comes from the rates alone.
  const auto fee = [&] { return call("POST", "/public/delivery-estimate", estimate); };
  ASSERT_EQ(call("PUT", "/settings/delivery-categories/car",
                 Json{{"base_fee", 100}, {"per_km", 10}, {"per_kg", nullptr}, {"max_weight_kg", nullptr}}, admin_)
                .status,
            200);
  // The two points are a tenth of a degree of latitude apart, about 11.12 km, which is charged as
  // 11.1. The fee is then 100 + 10 * 11.1 = 211, and the null rate per kilogram adds nothing for
  // the 2 kg.
  EXPECT_DOUBLE_EQ(fee().body["data"]["fee"].get<double>(), 100 + 10 * 11.1);
  ASSERT_EQ(call("PUT", "/settings/delivery-categories/car",
                 Json{{"base_fee", nullptr}, {"per_km", nullptr}, {"per_kg", nullptr}, {"max_weight_kg", 1}}, admin_)
                .status,
            200);
  // With all three price parts null there is no fee to give, and a zero would read as free. The 2
  // kg also exceed the new limit of 1 kg, yet the missing price is the one error reported.
  const Answer unpriced = fee();
  EXPECT_EQ(unpriced.status, 422);
  EXPECT_EQ(unpriced.body["error"]["fields"], (Json{{"category", "no_price"}}));

  // A bank account switched off leaves the payment box.
  const auto bank_listed = [&](const std::string& id) {
    const Answer answer = call("GET", "/reference/bank-accounts", std::nullopt, org);
    for (const Json& bank : answer.body["data"])
      if (bank["id"] == id) return true;
    return false;
  };
  // A copy and not a reference, because it is edited below and sent back as the body of the
  // change.
  Json bank = settings()["bank_accounts"][0];
  ASSERT_TRUE(bank_listed(bank["id"]));
  // The id must be taken before it is erased from the body; it belongs in the path.
  const std::string bank_id = bank["id"];
  bank.erase("id");
  bank["active"] = false;
  ASSERT_EQ(call("PUT", "/settings/bank-accounts/" + bank_id, bank, admin_).status, 200);
  EXPECT_FALSE(bank_listed(bank_id));

  // A state or a city switched off leaves the forms' choices; switched on, it is back.
  const auto listed = [&](const std::string& name) {
    // Asked for without signing in. A name is looked for among the states and among their cities,
    // so one helper serves both kinds.
    const Answer answer = call("GET", "/reference/states");
    for (const Json& state : answer.body["data"]) {
      if (state["name_en"] == name) return true;
      for (const Json& city : state["cities"])
        if (city["name_en"] == name) return true;
    }
    return false;
  };
  // Changes nothing but `active`: finds the record by its English name, then sends it back as it
  // was with that one member replaced. `kind` goes into the path only, so it must fit the record
  // that the name finds.
  const auto set_active = [&](const char* kind, const std::string& name, bool active) {
    // Read from /settings rather than the reference list, because inactive records must be found
    // too in order to be switched on again.
    const Json states = settings()["states"];
    for (const Json& state : states) {
      // The state and its cities go into one list so that a single loop handles both. The state
      // comes first and is the one taken if a city of it has the same name.
      std::vector<Json> records = {state};
      for (const Json& city : state["cities"]) records.push_back(city);
      for (Json record : records) {
        if (record["name_en"] != name) continue;
        const std::string id = record["id"];
        record.erase("id");
        // Present on a state only; for a city the erase does nothing. The city keeps its
        // `state_id`, which its endpoint requires.
        record.erase("cities");
        record["active"] = active;
        return call("PUT", std::string("/settings/") + kind + "/" + id, record, admin_).status;
      }
    }
    // No record has this name. Zero is not an HTTP status, so the caller's expectation of 200
    // fails.
    return 0;
  };
  // This city starts out inactive, so the first step tests switching on and the next one switching
  // off.
  EXPECT_FALSE(listed("Abu Hamad"));
  EXPECT_EQ(set_active("cities", "Abu Hamad", true), 200);
  EXPECT_TRUE(listed("Abu Hamad"));
  EXPECT_EQ(set_active("cities", "Suakin", false), 200);
  EXPECT_FALSE(listed("Suakin"));
  EXPECT_EQ(set_active("states", "Gedaref", false), 200);
  EXPECT_FALSE(listed("Gedaref"));
  EXPECT_FALSE(listed("Gallabat")) << "a city of an inactive state goes with it";
}

// An entry holds each changed member as a pair of old and new value. The steps build on one
// another, since the old value in a later entry is what an earlier save left behind.
TEST_F(Settings, EveryChangeIsAuditedWithWhatChanged) {
  ASSERT_EQ(call("PUT", "/settings", Json{{"idle_minutes", 45}, {"commission_delivery", 12}}, admin_).status, 200);
  EXPECT_EQ(last_audit("settings.change").second, (Json{{"idle_minutes", {30, 45}}}))
      << "the unchanged commission is left out";
  ASSERT_EQ(call("PUT", "/settings", Json{{"commission_delivery", nullptr}}, admin_).status, 200);
  EXPECT_EQ(last_audit("settings.change").second, (Json{{"commission_delivery", {12, nullptr}}}));
  // Saves the value already stored. The request succeeds, but the count must stay at the two
  // entries written above.
  ASSERT_EQ(call("PUT", "/settings", Json{{"idle_minutes", 45}}, admin_).status, 200);
  EXPECT_EQ(audit_count("settings.change"), 2) << "a save that changes nothing is not an entry";

  ASSERT_EQ(call("PUT", "/settings/delivery-categories/truck",
                 Json{{"base_fee", 15000}, {"per_km", 1300}, {"per_kg", 5}, {"max_weight_kg", nullptr}}, admin_)
                .status,
            200);
  // The subject of a rate change is the category's code, as these records are addressed by code
  // and not by a generated id. Of the four members sent, just the one that differs from the stored
  // rates is listed.
  EXPECT_EQ(last_audit("settings.rates"), (std::pair<std::string, Json>{"truck", {{"per_km", {1200, 1300}}}}));

  const Answer bank = call("POST", "/settings/bank-accounts",
                           Json{{"bank_name", "Bank of Khartoum"},
                                {"account_name", "Dunvelo"},
                                {"account_number", " 77-1 "},
                                {"currency", "USD"}},
                           admin_);
  ASSERT_EQ(bank.status, 201) << bank.body.dump();
  const std::string bank_id = bank.body["data"]["id"];
  EXPECT_EQ(bank.body["data"]["active"], true) << "new accounts are active";
  // On creation every member counts as changed from null, including `active`, which the request
  // did not send. The number appears trimmed, as it was stored.
  EXPECT_EQ(last_audit("bank_account.create"),
            (std::pair<std::string, Json>{bank_id,
                                          {{"bank_name", {nullptr, "Bank of Khartoum"}},
                                           {"account_name", {nullptr, "Dunvelo"}},
                                           {"account_number", {nullptr, "77-1"}},
                                           {"currency", {nullptr, "USD"}},
                                           {"active", {nullptr, true}}}}));
  ASSERT_EQ(call("PUT", "/settings/bank-accounts/" + bank_id,
                 Json{{"bank_name", "Bank of Khartoum"},
                      {"account_name", "Dunvelo"},
                      {"account_number", "77-1"},
                      {"currency", "USD"},
                      {"active", false}},
                 admin_)
                .status,
            200);
  EXPECT_EQ(last_audit("bank_account.update").second, (Json{{"active", {true, false}}}));

  const Answer state = call("POST", "/settings/states", Json{{"name_ar", "أبيي"}, {"name_en", "Abyei"}}, admin_);
  ASSERT_EQ(state.status, 201) << state.body.dump();
  const std::string state_id = state.body["data"]["id"];
  // Looks at one member of the entry only; the form of a whole creation entry is already covered
  // by the bank account above.
  EXPECT_EQ(last_audit("state.create").second["name_en"], (Json{nullptr, "Abyei"}));
  ASSERT_EQ(
      call("PUT", "/settings/states/" + state_id, Json{{"name_ar", "أبيي"}, {"name_en", "Abyei Area"}}, admin_).status,
      200);
  EXPECT_EQ(last_audit("state.update").second, (Json{{"name_en", {"Abyei", "Abyei Area"}}}));

  // The city has the same Arabic name as its state. That is allowed, because names are compared
  // among states or among the cities of one state and not between the two.
  const Json town = {{"state_id", state_id}, {"name_ar", "أبيي"}, {"name_en", "Abyei"}, {"lat", 9.59}, {"lng", 28.43}};
  const Answer city = call("POST", "/settings/cities", town, admin_);
  ASSERT_EQ(city.status, 201) << city.body.dump();
  EXPECT_EQ(last_audit("city.create").second["lat"], (Json{nullptr, 9.59}));
  Json moved = town;
  moved["lat"] = 9.6;
  ASSERT_EQ(call("PUT", "/settings/cities/" + city.body["data"]["id"].get<std::string>(), moved, admin_).status, 200);
  // Neither request sent `active`, so it defaulted to true both times and does not appear as a
  // change.
  EXPECT_EQ(last_audit("city.update").second, (Json{{"lat", {9.59, 9.6}}}));
}

// States are compared with all other states and cities with those of the same state, whatever the
// letter case. The rows run in order against the same database, and the accepted city stays there
// for the rows after it.
TEST_F(Settings, NamesAreUniqueAmongTheirSiblings) {
  const std::string kassala = one("SELECT id FROM states WHERE name_en = 'Kassala'");
  const std::string gedaref = one("SELECT id FROM states WHERE name_en = 'Gedaref'");
  struct Case {
    const char* what;
    const char* method;
    std::string path;
    Json body;
    int status;
    // The expected field errors, or null when the request should be accepted and there are none to
    // compare.
    Json fields;
  };
  // When both names are taken, both are reported in one answer. Saving a state under its present
  // names must leave the record itself out of the comparison. The last row uses an id of the right
  // length that no state has, so it passes the length check and fails on the lookup.
  const std::vector<Case> cases = {
      {"a state's English name in another case",
       "POST",
       "/settings/states",
       {{"name_ar", "ولاية جديدة"}, {"name_en", "kassala"}},
       422,
       {{"name_en", "taken"}}},
      {"both names of another state",
       "POST",
       "/settings/states",
       {{"name_ar", "كسلا"}, {"name_en", "Kassala"}},
       422,
       {{"name_ar", "taken"}, {"name_en", "taken"}}},
      {"a state keeps its own name",
       "PUT",
       "/settings/states/" + kassala,
       {{"name_ar", "كسلا"}, {"name_en", "Kassala"}},
       200,
       nullptr},
      {"a city named like one of the same state",
       "POST",
       "/settings/cities",
       {{"state_id", kassala}, {"name_ar", "مدينة"}, {"name_en", "New Halfa"}, {"lat", 15}, {"lng", 35}},
       422,
       {{"name_en", "taken"}}},
      {"a city named like one of another state",
       "POST",
       "/settings/cities",
       {{"state_id", gedaref}, {"name_ar", "حلفا الجديدة"}, {"name_en", "New Halfa"}, {"lat", 14}, {"lng", 35}},
       201,
       nullptr},
      {"a city of no state",
       "POST",
       "/settings/cities",
       {{"state_id", std::string(26, '0')}, {"name_ar", "س"}, {"name_en", "S"}, {"lat", 14}, {"lng", 35}},
       422,
       {{"state_id", "invalid_value"}}},
  };
  for (const Case& c : cases) {
    const Answer answer = call(c.method, c.path, c.body, admin_);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
    // An accepted answer has no error to look into, so the field comparison is made for refusals
    // only.
    if (!c.fields.is_null()) {
      EXPECT_EQ(answer.body["error"]["fields"], c.fields) << c.what;
    }
  }
}

// The bodies are complete and valid, and the city names a state that exists. The one thing wrong
// is the id or code in the path, so a 404 cannot be mistaken for a validation error.
TEST_F(Settings, UnknownRecordsAreNotFound) {
  const std::string unknown(26, 'Q');
  const Json rates = {{"base_fee", 1}, {"per_km", 1}, {"per_kg", 1}, {"max_weight_kg", 1}};
  const Json bank = {{"bank_name", "B"}, {"account_name", "A"}, {"account_number", "1"}, {"currency", "SDG"}};
  const Json state = {{"name_ar", "س"}, {"name_en", "S"}};
  const Json city = {
      {"state_id", one("SELECT id FROM states LIMIT 1")}, {"name_ar", "س"}, {"name_en", "S"}, {"lat", 1}, {"lng", 1}};
  const std::pair<std::string, Json> puts[] = {
      {"/settings/delivery-categories/bicycle", rates},
      {"/settings/bank-accounts/" + unknown, bank},
      {"/settings/states/" + unknown, state},
      {"/settings/cities/" + unknown, city},
  };
  for (const auto& [path, body] : puts) {
    const Answer answer = call("PUT", path, body, admin_);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.error_code(), "NOT_FOUND") << path;
  }
  // Uses a state that does exist, to show that the method is refused and not the id. Records are
  // switched off with `active` instead.
  EXPECT_EQ(call("DELETE", "/settings/states/" + one("SELECT id FROM states LIMIT 1"), std::nullopt, admin_).status,
            405)
      << "nothing here is removed";
}

}  // namespace
}  // namespace dv::test
