// Delivery orders: who sees which orders and fields, the list filters,
// pricing, placing an order with an idempotency key, drafts and notes.
// The demo seed gives the orders: numbers 1001 to 1031 (see seed/delivery.cpp).
#include <set>

#include "harness.hpp"

namespace dv::test {
namespace {

// The tests compare the API's answers with SQL run on the server's own database, so expected lists
// follow the seed and are not written out by hand. The helpers report a failure but do not stop
// the test that called them.
class DeliveryOrders : public ApiTest {
 protected:
  // The query is glued on after per_page=100, so it must start with "&". Comparing the size of the
  // set with meta.total catches two faults at once: a row listed twice shrinks the set, and a list
  // longer than one page is cut short. With 101 matches the set would hold 100 and the check would
  // fail.
  std::set<long long> numbers(const httplib::Headers& who, const std::string& query = "") {
    const Answer answer = call("GET", "/delivery-orders?per_page=100" + query, std::nullopt, who);
    EXPECT_EQ(answer.status, 200) << query << ": " << answer.body.dump();
    std::set<long long> found;
    for (const auto& row : answer.body["data"]) found.insert(row["number"].get<long long>());
    EXPECT_EQ(found.size(), answer.body["meta"]["total"].get<std::size_t>()) << query;
    return found;
  }

  // The numbers of the seeded orders that match an SQL condition on o.
  std::set<long long> seeded(const std::string& where) {
    // The condition goes inside parentheses, so an OR in it cannot let deleted orders through. "1"
    // gives every order that is not deleted and "0" gives none. The table is read at the moment of
    // the call, so orders placed earlier in a test would count too.
    std::set<long long> found;
    auto rows = db()->query(
        "SELECT o.number FROM delivery_orders o JOIN users org ON org.id = o.organization_id "
        "WHERE o.deleted_at IS NULL AND (" +
        where + ")");
    while (rows.step()) found.insert(rows.integer(0));
    return found;
  }

  // The name has spaces around it and the phone is in local form, so a test can see both being
  // tidied when the order is stored. Content, quantity and the dropoff address are left out for
  // the server to fill in.
  Json order_body(const std::string& category = "car", double weight = 40) {
    return {{"pickup", {{"lat", 15.6031}, {"lng", 32.5262}, {"address", "Khartoum"}}},
            {"dropoff", {{"lat", 14.4012}, {"lng", 33.5199}}},
            {"weight_kg", weight},
            {"category", category},
            {"recipient_name", "  Amna  "},
            {"recipient_phone", "0912 345 678"}};
  }

  // An unknown email gives an empty string, not a failure, so a wrong address shows up only in the
  // later check that uses the id.
  std::string user_id(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }
};

TEST_F(DeliveryOrders, EachKindOfUserListsExactlyTheOrdersTheyMaySee) {
  const std::string driver = user_id("driver@dunvelo.test");
  struct Case {
    const char* email;
    std::string visible;  // SQL over the seeded orders
  };
  // A driver sees their own orders in whatever status, plus the available ones nobody has taken in
  // one category: car for the first driver, truck for the second. Clients see their own
  // organization's orders, and staff see them all.
  const Case cases[] = {
      {"admin@dunvelo.test", "1"},
      {"employee@dunvelo.test", "1"},
      {"org@dunvelo.test", "org.email = 'org@dunvelo.test'"},
      {"company@dunvelo.test", "org.email = 'company@dunvelo.test'"},
      {"driver@dunvelo.test",
       "(o.driver_id = '" + driver + "' OR (o.status = 'available' AND o.driver_id IS NULL AND o.category = 'car'))"},
      {"driver.truck1@dunvelo.test",
       "(o.driver_id = (SELECT id FROM users WHERE email = 'driver.truck1@dunvelo.test') "
       "OR (o.status = 'available' AND o.driver_id IS NULL AND o.category = 'truck'))"},
  };
  for (const Case& c : cases) {
    const auto expected = seeded(c.visible);
    // Without this check, a condition that matches nothing would equal an empty list and the case
    // would prove nothing.
    EXPECT_FALSE(expected.empty()) << c.email;
    EXPECT_EQ(numbers(bearer(sign_in(c.email))), expected) << c.email;
  }
  // These two accounts are refused outright; they do not get an empty list. A request with no
  // token gets 401 instead of 403.
  for (const char* email : {"partner@dunvelo.test", "supplier@dunvelo.test"})
    EXPECT_EQ(call("GET", "/delivery-orders", std::nullopt, bearer(sign_in(email))).status, 403) << email;
  EXPECT_EQ(call("GET", "/delivery-orders").status, 401);
}

TEST_F(DeliveryOrders, RowsCarryWhatTheViewerMayKnow) {
  // The "#" is written as %23, since a bare one would begin the URL's fragment and never reach the
  // server. All three viewers look up the same order, so differences between the rows come from
  // the viewer alone.
  const auto row_for = [&](const char* email) {
    return call("GET", "/delivery-orders?per_page=1&q=%231013", std::nullopt, bearer(sign_in(email))).body["data"][0];
  };
  const Json staff = row_for("admin@dunvelo.test");
  const Json client = row_for("org@dunvelo.test");
  const Json driver = row_for("driver@dunvelo.test");
  for (const Json* row : {&staff, &client, &driver}) {
    EXPECT_EQ((*row)["number"], 1013);
    EXPECT_EQ((*row)["status"], "shipped");
    EXPECT_EQ((*row)["category"], "car");
    EXPECT_TRUE((*row)["pickup"]["address"].is_string());
    EXPECT_TRUE((*row)["dropoff"]["lat"].is_number());
    EXPECT_TRUE((*row)["created_at"].is_string());
  }
  EXPECT_TRUE(staff["fee"].is_number());
  EXPECT_EQ(staff["organization"]["name"], "منظمة الأمل للتنمية");
  // contains() passes even when the value is null, so this asks only that staff get the key,
  // whether or not a problem was reported.
  EXPECT_TRUE(staff.contains("driver_report"));
  EXPECT_EQ(client["fee"], staff["fee"]);
  EXPECT_FALSE(client.contains("organization"));
  EXPECT_FALSE(client.contains("driver_report"));
  EXPECT_FALSE(client.contains("earns"));
  // The driver gets "earns" in place of the fee.
  EXPECT_FALSE(driver.contains("fee"));
  EXPECT_FALSE(driver.contains("organization"));
  // 12% commission in the demo settings, rounded to the cent.
  const double fee = staff["fee"];
  // A fee of 100.55 gives 1206.6, which rounds to 1207, so the commission is 12.07 and the driver
  // earns 88.48. The tolerance of half a cent absorbs only floating point error.
  EXPECT_NEAR(driver["earns"].get<double>(), fee - std::round(fee * 12) / 100, 0.005);
}

TEST_F(DeliveryOrders, StaffFiltersNarrowTheList) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  struct Case {
    std::string query;
    std::string expected;  // SQL over the seeded orders
  };
  // In q, a number works with or without "#", and a phone in local form is matched with the stored
  // one: 0912000105 finds +249912000105. The plus sign is sent as %2B, because a bare "+" in a
  // query reads as a space. A percent sign, sent as %25, must match nothing; if it reached LIKE as
  // a wildcard, it would match every order. The last case finds orders through their driver.
  const Case cases[] = {
      {"&status=shipped", "o.status = 'shipped'"},
      {"&reports=1", "COALESCE(o.driver_report, '') <> ''"},
      {"&unclaimed=1", "o.status = 'available' AND o.driver_id IS NULL"},
      {"&unclaimed=1&status=available", "o.status = 'available' AND o.driver_id IS NULL"},
      {"&reports=1&status=shipped", "o.driver_report IS NOT NULL AND o.status = 'shipped'"},
      {"&q=1005", "o.number = 1005"},
      {"&q=%231005", "o.number = 1005"},
      {"&q=0912000105", "o.recipient_phone = '+249912000105'"},
      {"&q=%2B249912345607", "org.phone = '+249912345607'"},
      {"&q=nile", "org.organization_name LIKE '%nile%' OR o.recipient_name LIKE '%nile%'"},
      {"&q=" + httplib::detail::encode_query_param("بنك الطعام"), "o.recipient_name = 'بنك الطعام'"},
      {"&q=%25", "0"},
      {"&q=Salah", "o.driver_id = (SELECT id FROM users WHERE email = 'driver.truck1@dunvelo.test')"},
  };
  // Unlike the visibility test, this loop does not demand a non-empty set, because the percent
  // sign case expects none.
  for (const Case& c : cases) {
    const auto expected = seeded(c.expected);
    EXPECT_EQ(numbers(staff, c.query), expected) << c.query;
  }
  // An unknown status is a field error; an empty list would hide the mistake.
  EXPECT_EQ(call("GET", "/delivery-orders?status=lost", std::nullopt, staff).body["error"]["fields"],
            (Json{{"status", "invalid_value"}}));
  // Newest first, paged.
  const std::int64_t newest = [&] {
    auto row = db()->query("SELECT MAX(number) FROM delivery_orders");
    row.step();
    return row.integer(0);
  }();
  const Answer page = call("GET", "/delivery-orders?page=2&per_page=5", std::nullopt, staff);
  // Page 2 starts at the sixth newest order: if the newest is 1031, page 1 holds 1031 to 1027 and
  // page 2 starts at 1026. This needs the six newest numbers to be consecutive, with none of them
  // deleted.
  EXPECT_EQ(page.body["data"][0]["number"], newest - 5);
  EXPECT_EQ(page.body["meta"]["per_page"], 5);
}

TEST_F(DeliveryOrders, ReportsFilterIsStaffOnly) {
  // A client cannot learn through the filter that a driver reported a problem.
  const auto company = bearer(sign_in("company@dunvelo.test"));
  // The filter is ignored for a client: the answer is the full list, neither narrowed nor refused,
  // so comparing the two lists reveals nothing.
  EXPECT_EQ(numbers(company, "&reports=1"), numbers(company));
}

TEST_F(DeliveryOrders, CategoriesAndEstimateAreOpenAndPriceByTheRates) {
  const Answer categories = call("GET", "/public/delivery-categories");
  ASSERT_EQ(categories.status, 200);
  std::vector<std::string> codes;
  for (const auto& row : categories.body["data"]) codes.push_back(row["code"]);
  // The order of the list is part of the check, and the lines below rely on it: index 1 is the car
  // and index 3 the truck, whose maximum is null.
  EXPECT_EQ(codes, (std::vector<std::string>{"motorbike", "car", "pickup", "truck"}));
  EXPECT_EQ(categories.body["data"][1]["max_weight_kg"], 500.0);
  EXPECT_TRUE(categories.body["data"][3]["max_weight_kg"].is_null());

  // Rates of 10 SDG, 2.5 SDG a km and 1.25 SDG a kg for cars.
  db()->run("UPDATE delivery_categories SET base_fee = 1000, per_km = 250, per_kg = 125 WHERE code = 'car'");
  // The rates are stored in cents, so 1000 means 10 SDG. Both points have the same longitude,
  // which leaves the distance to the latitude alone.
  const Json body = {{"pickup", {{"lat", 15.0}, {"lng", 32.0}}},
                     {"dropoff", {{"lat", 15.1}, {"lng", 32.0}}},
                     {"weight_kg", 2.5},
                     {"category", "car"}};
  const Answer estimate = call("POST", "/public/delivery-estimate", body);
  ASSERT_EQ(estimate.status, 200) << estimate.body.dump();
  // 0.1 degree of latitude is 11.1 km; 10 + 2.5 * 11.1 + 1.25 * 2.5 = 40.875, to the cent 40.88.
  EXPECT_DOUBLE_EQ(estimate.body["data"]["distance_km"].get<double>(), 11.1);
  // The price uses the distance after it is rounded to 0.1 km. The unrounded 11.12 km would come
  // to about 40.92.
  EXPECT_DOUBLE_EQ(estimate.body["data"]["fee"].get<double>(), 40.88);
  EXPECT_EQ(estimate.body["data"]["currency"], "SDG");

  struct Refused {
    const char* what;
    Json body;
    Json fields;
  };
  // 500.01 kg is just over the car's maximum and 500 kg is exactly on it, so the pair fixes which
  // side of the limit is allowed.
  Json too_heavy = body;
  too_heavy["weight_kg"] = 500.01;
  Json heavy_enough = body;
  heavy_enough["weight_kg"] = 500;
  Json unpriced = body;
  unpriced["category"] = "pickup";
  // The category still exists, but with its rates set to NULL it cannot be priced, which is a
  // different error from an unknown category.
  db()->run("UPDATE delivery_categories SET base_fee = NULL, per_km = NULL, per_kg = NULL WHERE code = 'pickup'");
  Json outside = body;
  outside["dropoff"]["lat"] = 7.99;
  const Refused refused[] = {
      {"over the maximum", too_heavy, {{"weight_kg", "too_heavy"}}},
      {"no rates", unpriced, {{"category", "no_price"}}},
      {"outside the service area", outside, {{"dropoff.lat", "too_small"}}},
  };
  for (const Refused& r : refused) {
    const Answer answer = call("POST", "/public/delivery-estimate", r.body);
    EXPECT_EQ(answer.status, 422) << r.what;
    EXPECT_EQ(answer.body["error"]["fields"], r.fields) << r.what;
  }
  EXPECT_EQ(call("POST", "/public/delivery-estimate", heavy_enough).status, 200) << "the maximum itself is allowed";
}

TEST_F(DeliveryOrders, AnIdempotencyKeyPlacesOneOrderPerUser) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  // The headers are taken by value, so the key is added to a copy and org stays without one for
  // the requests at the end.
  auto with_key = [](httplib::Headers who, const std::string& key) {
    who.emplace("Idempotency-Key", key);
    return who;
  };
  const auto count = [&] {
    auto row = db()->query("SELECT count(*) FROM delivery_orders");
    row.step();
    return row.integer(0);
  };
  const auto before = count();
  const Answer first = call("POST", "/delivery-orders", order_body(), with_key(org, "a1b2c3d4-order"));
  ASSERT_EQ(first.status, 201) << first.body.dump();
  // The repeat answers 201 like the first request and with the same id; only the row count shows
  // that no second order was made.
  const Answer again = call("POST", "/delivery-orders", order_body(), with_key(org, "a1b2c3d4-order"));
  EXPECT_EQ(again.status, 201);
  EXPECT_EQ(again.body["data"]["id"], first.body["data"]["id"]);
  EXPECT_EQ(count(), before + 1);

  // Only the weight differs, 41 instead of 40. A used key with another body is refused, so the
  // client is not handed an order it did not ask for.
  const Answer other_body = call("POST", "/delivery-orders", order_body("car", 41), with_key(org, "a1b2c3d4-order"));
  EXPECT_EQ(other_body.status, 422);
  EXPECT_EQ(other_body.error_code(), "IDEMPOTENCY_KEY_REUSED");

  // Keys are the user's own: the same key from another client is another order.
  const Answer company = call("POST", "/delivery-orders", order_body(),
                              with_key(bearer(sign_in("company@dunvelo.test")), "a1b2c3d4-order"));
  EXPECT_EQ(company.status, 201);
  EXPECT_NE(company.body["data"]["id"], first.body["data"]["id"]);
  // The first order and the company's make two; the replay and the refused request added no row.
  EXPECT_EQ(count(), before + 2);

  // Without a key, every request is a new order.
  EXPECT_NE(call("POST", "/delivery-orders", order_body(), org).body["data"]["id"],
            call("POST", "/delivery-orders", order_body(), org).body["data"]["id"]);
}

TEST_F(DeliveryOrders, PlacingAnOrderFixesItsNumberPriceAndCharge) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  // This must be read before the order is placed, or the new number would be compared with itself.
  const std::int64_t last_number = [&] {
    auto row = db()->query("SELECT max(number) FROM delivery_orders");
    row.step();
    return row.integer(0);
  }();
  const Answer made = call("POST", "/delivery-orders", order_body(), org);
  ASSERT_EQ(made.status, 201) << made.body.dump();
  EXPECT_EQ(made.body["data"]["number"], last_number + 1) << "after the demo's";
  EXPECT_EQ(made.body["data"]["status"], "pending_payment");

  // The record is fetched again, so the checks below see what was stored and not just what the
  // POST echoed.
  const Json record =
      call("GET", "/delivery-orders/" + made.body["data"]["id"].get<std::string>(), std::nullopt, org).body["data"];
  EXPECT_EQ(record["recipient_name"], "Amna");
  EXPECT_EQ(record["recipient_phone"], "+249912345678");
  EXPECT_EQ(record["content"], "package");
  EXPECT_EQ(record["quantity"], 1);
  EXPECT_EQ(record["pickup"]["address"], "Khartoum");
  EXPECT_EQ(record["dropoff"]["address"], "");
  // The points are about 171 km apart in a straight line; the check sets only a floor.
  EXPECT_GT(record["distance_km"].get<double>(), 100);
  EXPECT_EQ(record["charge"]["amount"], record["fee"]);
  EXPECT_EQ(record["charge"]["currency"], "SDG");
  // An unpaid order can only be cancelled by its client. The driver's key is absent altogether,
  // not null.
  EXPECT_EQ(record["actions"], Json::array({"cancel"}));
  EXPECT_EQ(record["history"].size(), 1u);
  EXPECT_FALSE(record.contains("driver"));
}

TEST_F(DeliveryOrders, StaffPlaceOrdersForAnActiveOrganizationOnly) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  const auto refused = [&](const Json& body) { return call("POST", "/delivery-orders", body, staff); };
  // Staff have no organization of their own to fall back on, so they must name one. The driver's
  // id below belongs to a real account, yet it is refused because that account is no organization.
  EXPECT_EQ(refused(order_body()).body["error"]["fields"], (Json{{"organization_id", "required"}}));
  Json for_driver = order_body();
  for_driver["organization_id"] = user_id("driver@dunvelo.test");
  EXPECT_EQ(refused(for_driver).body["error"]["fields"], (Json{{"organization_id", "invalid_value"}}));

  Json for_company = order_body();
  for_company["organization_id"] = user_id("company@dunvelo.test");
  const Answer made = call("POST", "/delivery-orders", for_company, staff);
  ASSERT_EQ(made.status, 201) << made.body.dump();
  const Json record = call("GET", "/delivery-orders/" + made.body["data"]["id"].get<std::string>(), std::nullopt,
                           bearer(sign_in("company@dunvelo.test")))
                          .body["data"];
  EXPECT_EQ(record["charge"]["can_pay"], true) << "the company pays its own order";

  // A client orders for itself only.
  Json elsewhere = order_body();
  elsewhere["organization_id"] = user_id("company@dunvelo.test");
  // The client is refused; the foreign id is not quietly replaced with its own.
  EXPECT_EQ(call("POST", "/delivery-orders", elsewhere, bearer(sign_in("org@dunvelo.test"))).status, 403);
  EXPECT_EQ(call("POST", "/delivery-orders", order_body(), bearer(sign_in("driver@dunvelo.test"))).status, 403);
  // The organization is filled in, so the weight is the only error left to report: 25 kg is too
  // much for a motorbike, though far below the car's 500.
  Json heavy = order_body("motorbike", 25);
  heavy["organization_id"] = user_id("company@dunvelo.test");
  EXPECT_EQ(refused(heavy).body["error"]["fields"], (Json{{"weight_kg", "too_heavy"}}));
}

TEST_F(DeliveryOrders, DraftsKeepTheEstimateUnderACode) {
  // The draft has no dropoff and no weight. It must be kept as it is, since an estimate may be
  // half filled in when it is saved.
  const Json data = {{"pickup", {{"lat", 15.6}, {"lng", 32.5}, {"address", "Souq"}}}, {"category", "truck"}};
  const Answer saved = call("POST", "/public/drafts", Json{{"kind", "delivery"}, {"data", data}});
  ASSERT_EQ(saved.status, 201) << saved.body.dump();
  const std::string code = saved.body["data"]["code"];
  EXPECT_GE(code.size(), 16u);

  // Saving needs no account but reading does. The draft was saved signed out, so the code is what
  // leads the client to it afterwards.
  EXPECT_EQ(call("GET", "/drafts/" + code).status, 401);
  const auto org = bearer(sign_in("org@dunvelo.test"));
  const Answer read = call("GET", "/drafts/" + code, std::nullopt, org);
  ASSERT_EQ(read.status, 200);
  EXPECT_EQ(read.body["data"], data);
  EXPECT_EQ(call("GET", "/drafts/not-a-code", std::nullopt, org).status, 404);
  EXPECT_EQ(call("POST", "/public/drafts", Json{{"kind", "rental"}, {"data", data}}).body["error"]["fields"],
            (Json{{"kind", "invalid_value"}}));

  // An expiry of 0 lies far in the past. An expired draft answers 404, the same as a code that
  // never existed.
  db()->run("UPDATE drafts SET expires_at = 0 WHERE code = ?", code);
  EXPECT_EQ(call("GET", "/drafts/" + code, std::nullopt, org).status, 404);
}

TEST_F(DeliveryOrders, DraftsFromOneAddressAreBounded) {
  int created = 0;
  Answer last;
  // The 31st request is the one kept in last. Counting the 201s as well shows that the limit is
  // exactly 30 and did not strike earlier.
  for (int i = 0; i < 31; ++i) {
    last = call("POST", "/public/drafts", Json{{"kind", "delivery"}, {"data", Json::object()}});
    if (last.status == 201) ++created;
  }
  EXPECT_EQ(created, 30);
  EXPECT_EQ(last.status, 429);
  EXPECT_FALSE(last.header("Retry-After").empty());
}

TEST_F(DeliveryOrders, StaffNotesAreForStaffOnly) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  const std::string id = call("GET", "/delivery-orders?q=1011", std::nullopt, staff).body["data"][0]["id"];
  const Answer added =
      call("POST", "/delivery-orders/" + id + "/notes", Json{{"body", "  Called the driver  "}}, staff);
  ASSERT_EQ(added.status, 201) << added.body.dump();
  // The body is trimmed before it is stored, and the author is the name of the signed-in employee,
  // which the request does not send.
  EXPECT_EQ(added.body["data"]["body"], "Called the driver");
  EXPECT_EQ(added.body["data"]["author"], "محمد الفاتح إبراهيم");

  const Answer notes = call("GET", "/delivery-orders/" + id + "/notes", std::nullopt, staff);
  ASSERT_EQ(notes.status, 200);
  // Reading the last entry works because the newest note comes at the end of the list.
  EXPECT_EQ(notes.body["data"].back()["body"], "Called the driver");
  EXPECT_TRUE(notes.body["data"].back()["at"].is_string());

  const auto company = bearer(sign_in("company@dunvelo.test"));
  // The company may neither read nor write notes, so they cannot leak through either method.
  EXPECT_EQ(call("GET", "/delivery-orders/" + id + "/notes", std::nullopt, company).status, 403);
  EXPECT_EQ(call("POST", "/delivery-orders/" + id + "/notes", Json{{"body", "x"}}, company).status, 403);
  EXPECT_EQ(call("POST", "/delivery-orders/" + id + "/notes", Json{{"body", ""}}, staff).body["error"]["fields"],
            (Json{{"body", "too_small"}}));
  // This id is well formed but no order has it, so the 404 comes from the lookup.
  EXPECT_EQ(call("GET", "/delivery-orders/01ARZ3NDEKTSV4RRFFQ69G5FAV/notes", std::nullopt, staff).status, 404);
}

}  // namespace
}  // namespace dv::test
