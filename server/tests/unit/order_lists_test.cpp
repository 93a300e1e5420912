/*
 * Checks that the paged order and rental lists, and the tallies kept beside them, agree with the
 * rows they are drawn from. The tests that compare answers stop the migrations short, write rows,
 * run the remaining migrations and go on writing, so they cover both the first filling of the
 * tallies and their upkeep. listed() collects what the server pages out, scanned() works out the
 * same answer straight from the orders and their users, and the two must match. One further test
 * reads SQLite's query plans instead of rows. The order matters: seed() runs before the remaining
 * migrations and change() after them.
 */
#include <algorithm>
#include <filesystem>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "db/migrations.hpp"
#include "delivery/records.hpp"
#include "http/listing.hpp"
#include "rentals/records.hpp"
#include "rules/text.hpp"
#include "scratch_database.hpp"
#include "users/search.hpp"

namespace {

using Numbers = std::vector<std::int64_t>;

// The delivery and rental lists page by index, count from kept tallies and
// search through a trigram index; each must answer exactly what a plain scan
// of the orders answers, for orders from before the tallies and after them.
class OrderLists : public dv::testing::ScratchDatabase {
 protected:
  // The email is built from the id, so distinct ids give distinct emails. A null phone or
  // organization name is stored as SQL NULL, not as an empty string.
  void add_user(const std::string& id, const std::string& role, const std::string& name, const char* phone,
                const char* organization_name = nullptr) {
    db_->run(
        "INSERT INTO users (id, name, organization_name, email, phone, role, status, password_hash) "
        "VALUES (?, ?, ?, ?, ?, ?, 'active', 'x')",
        id, name, organization_name ? std::optional<std::string>(organization_name) : std::nullopt,
        id + "@example.test", phone ? std::optional<std::string>(phone) : std::nullopt, role);
  }
  // The number also serves as the id's suffix and as created_at, so newest first and highest
  // number first are the same order. scanned() sorts by number and relies on this. The
  // organization is stored as the creator too.
  void add_order(std::int64_t number, const char* organization, const char* driver, const char* status,
                 const char* category, const char* recipient, const char* phone, const char* report = nullptr) {
    // Keeps null and empty apart: a null pointer becomes SQL NULL, while "" stays an empty string.
    // Order 1006 needs this, as its report is present but empty and must count as no report.
    const auto optional = [](const char* text) {
      return text ? std::optional<std::string>(text) : std::optional<std::string>();
    };
    db_->run(
        "INSERT INTO delivery_orders (id, number, organization_id, driver_id, status, category, weight_kg, content, "
        "quantity, pickup_lat, pickup_lng, dropoff_lat, dropoff_lng, recipient_name, recipient_phone, distance_km, "
        "driver_report, created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, 1, 'box', 1, 15, 32, 14, 33, ?, ?, 10, ?, "
        "?, ?)",
        "O" + std::to_string(number), number, organization, optional(driver), status, category, recipient, phone,
        optional(report), organization, number);
  }
  // The fixture's people and their orders, before the tallies exist.
  void seed() {
    add_user("S", "employee", "Staff", nullptr);
    // The Arabic text is in organization_name alone, so a search for it finds A's orders only if
    // that column is searched besides name.
    add_user("A", "organization", "Acme Trading", "+249911111111", "شركة النيل");
    add_user("B", "organization", "Bravo", "+249922222222");
    add_user("D1", "driver", "Omar Driver", "+249933333333");
    add_user("D2", "driver", "سائق ثاني", "+249944444444");
    // The category decides which unclaimed orders a driver sees. With 'car', D1 sees 1001 and 1003
    // at first but not 1007, a truck order, until change() makes it a car order.
    db_->run("INSERT INTO driver_profiles (user_id, delivery_category) VALUES ('D1', 'car'), ('D2', 'truck')");
    add_order(1001, "A", nullptr, "available", "car", "محمد أحمد", "+249912345678");
    add_order(1002, "A", "D1", "taken", "car", "John Smith", "+249955555555", "late pickup");
    add_order(1003, "B", nullptr, "available", "car", "Émile 50% off", "+249966666666");
    add_order(1004, "B", "D2", "delivered", "truck", "أحمد محمود", "+249977777777");
    // Has the same phone as 1001, so a search for that phone must return two orders, and the name
    // contains "smith" until change() replaces it.
    add_order(1005, "A", nullptr, "pending_payment", "truck", "smithson", "+249912345678");
    add_order(1006, "B", "D1", "delivered", "car", "Sara_Ali", "+249988888888", "");
    // The recipient's name is two letters long, too short to hold a trigram, yet a search for it
    // must still find the order.
    add_order(1007, "A", nullptr, "available", "truck", "مح", "+249999999999");
  }
  // The writes a working day brings, after the tallies are there.
  void change() {
    add_order(1008, "B", nullptr, "available", "car", "Smith Jr", "+249912121212");
    // Status and driver change in one statement, so the order must leave one organization tally
    // and enter another, and D1 gains a taken order where no driver was counted before.
    db_->run("UPDATE delivery_orders SET status = 'taken', driver_id = 'D1' WHERE number = 1001");
    db_->run("UPDATE delivery_orders SET status = 'delivered' WHERE number = 1002");
    // Moves a delivered order between drivers: D1's count falls and D2's rises, while the
    // organization tally stays as it was because the order has a driver before and after.
    db_->run("UPDATE delivery_orders SET driver_id = 'D2' WHERE number = 1006");
    // The report goes from empty to filled, which moves the order from the unreported to the
    // reported tally.
    db_->run("UPDATE delivery_orders SET driver_report = 'damaged box' WHERE number = 1006");
    // A soft delete keeps the row, but the order must drop out of the tallies, the lists and the
    // searches.
    db_->run("UPDATE delivery_orders SET deleted_at = 5 WHERE number = 1003");
    db_->run("UPDATE delivery_orders SET category = 'car' WHERE number = 1007");
    // The search must forget the old name as well as learn the new one: "smithson" finds nothing
    // afterwards and "Layla" finds 1005.
    db_->run("UPDATE delivery_orders SET recipient_name = 'Layla Hassan' WHERE number = 1005");
    // Notes are part of no tally and no search, so this write must leave the counts as they are.
    db_->run("UPDATE delivery_orders SET notes = 'ring twice' WHERE number = 1002");
    db_->run("DELETE FROM delivery_history");
    db_->run("DELETE FROM delivery_orders WHERE number = 1004");
    // One write to a user changes the search answer for that client's orders, though none of the
    // order rows is touched.
    db_->run("UPDATE users SET name = 'Bravo Logistics' WHERE id = 'B'");
  }

  // Expects six columns and joins the fourth and fifth into one text, so has_driver 1 and reported
  // 0 become "10". A query with fewer keys has to pad with empty columns to keep the count in the
  // sixth.
  std::vector<std::tuple<std::string, std::string, std::string, std::string, std::int64_t>> tallies(const char* sql) {
    std::vector<std::tuple<std::string, std::string, std::string, std::string, std::int64_t>> rows;
    auto row = db_->query(sql);
    while (row.step())
      rows.emplace_back(row.text(0), row.text(1), row.text(2), row.text(3) + row.text(4), row.integer(5));
    return rows;
  }
  // Compares the kept counts with a fresh GROUP BY. Tallies at zero are left out because a group
  // without orders gives no row at all. The COALESCE turns a NULL report into 0, so missing and
  // empty reports fall into one group.
  void expect_kept_tallies() {
    EXPECT_EQ(tallies("SELECT organization_id, status, category, has_driver, reported, n FROM delivery_order_tallies "
                      "WHERE n <> 0 ORDER BY 1, 2, 3, 4, 5"),
              tallies("SELECT organization_id, status, category, driver_id IS NOT NULL, "
                      "COALESCE(driver_report <> '', 0), count(*) FROM delivery_orders WHERE deleted_at IS NULL "
                      "GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 3, 4, 5"));
    EXPECT_EQ(tallies("SELECT driver_id, status, '', '', '', n FROM delivery_driver_tallies WHERE n <> 0 "
                      "ORDER BY 1, 2"),
              tallies("SELECT driver_id, status, '', '', '', count(*) FROM delivery_orders "
                      "WHERE deleted_at IS NULL AND driver_id IS NOT NULL GROUP BY 1, 2 ORDER BY 1, 2"));
  }

  dv::delivery::Actor actor(const dv::auth::User& user) { return dv::delivery::actor_of(*db_, user); }

  // The list's numbers and total as the server pages them, page by page of
  // two, so pages past the middle are taken from the end; one past the last too.
  std::pair<Numbers, std::int64_t> listed(const dv::delivery::Actor& who, const dv::delivery::ListFilter& filter) {
    const auto sql = dv::delivery::list_sql(who, filter);
    Numbers numbers;
    std::int64_t total = -1;
    for (int page = 1;; ++page) {
      const dv::http::Paging paging{page, 2};
      const auto reply =
          dv::http::paged_rows(*db_, paging, sql, [](const dv::db::Statement& row) { return row.integer(1); });
      const auto& rows = reply.body.at("data");
      total = reply.body.at("meta").at("total");
      for (const auto& number : rows) numbers.push_back(number);
      if (rows.empty()) break;
      // The fixture never holds more than eight orders, so more than 20 numbers means that pages
      // repeat. EXPECT_LE does not leave the loop, which is why the break follows.
      EXPECT_LE(numbers.size(), 20u) << "pages that never end";
      if (numbers.size() > 20) break;
    }
    return {numbers, total};
  }

  // The same list by a plain scan of every order.
  Numbers scanned(const dv::delivery::Actor& who, const dv::delivery::ListFilter& filter) {
    const std::string q(dv::rules::text::trim(filter.q));
    // Stays -1 when the text is not a number, which matches no order in the fixture.
    std::int64_t number = -1;
    const std::string digits = q.starts_with('#') ? q.substr(1) : q;
    // The empty check is needed because all_of is true for an empty range, and stoll throws on
    // empty text. "#1006" loses its # and becomes 1006.
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      number = std::stoll(digits);
    using Kind = dv::delivery::Actor::Kind;
    // The numbered parameters let one bound value serve several conditions, and an empty status or
    // search text switches its condition off. A driver sees his own orders plus unclaimed ones in
    // his category. The LEFT JOIN keeps orders without a driver. The reports filter is passed on
    // for staff alone; for other viewers it has no effect.
    auto rows = db_->query(
        "SELECT o.number FROM delivery_orders o JOIN users org ON org.id = o.organization_id "
        "LEFT JOIN users d ON d.id = o.driver_id WHERE o.deleted_at IS NULL "
        "AND (?1 <> 'organization' OR o.organization_id = ?2) "
        "AND (?1 <> 'driver' OR o.driver_id = ?2 OR (o.status = 'available' AND o.driver_id IS NULL "
        "  AND o.category = ?3)) "
        "AND (?4 = '' OR o.status = ?4) AND (NOT ?5 OR o.driver_report <> '') "
        "AND (NOT ?6 OR (o.status = 'available' AND o.driver_id IS NULL)) "
        "AND (?7 = '' OR o.number = ?8 OR o.recipient_phone = ?9 OR org.phone = ?9 OR d.phone = ?9 "
        "  OR o.recipient_name LIKE ?10 ESCAPE '\\' OR o.recipient_phone LIKE ?10 ESCAPE '\\' "
        "  OR org.name LIKE ?10 ESCAPE '\\' OR org.organization_name LIKE ?10 ESCAPE '\\' "
        "  OR org.phone LIKE ?10 ESCAPE '\\' OR d.name LIKE ?10 ESCAPE '\\' OR d.phone LIKE ?10 ESCAPE '\\') "
        "ORDER BY o.number DESC",
        std::string(who.kind == Kind::organization ? "organization"
                    : who.kind == Kind::driver     ? "driver"
                                                   : "staff"),
        who.user->id, who.category.value_or(""), filter.status, who.kind == Kind::staff && filter.reports,
        filter.unclaimed, q, number, dv::users::phone_to_match(q), dv::users::like_pattern(q));
    Numbers numbers;
    while (rows.step()) numbers.push_back(rows.integer(0));
    return numbers;
  }

  // The query plan's steps: whether each is at the top, and what it does.
  std::vector<std::pair<bool, std::string>> plan(const std::string& sql) {
    std::vector<std::pair<bool, std::string>> steps;
    // SQLite answers with id, parent, an unused column and the detail text. A parent of 0 marks a
    // step of the outermost query.
    auto row = db_->query("EXPLAIN QUERY PLAN " + sql);
    while (row.step()) steps.emplace_back(row.integer(1) == 0, row.text(3));
    return steps;
  }
};

// Builds the user in memory without reading the database, so the id has to match an inserted row
// wherever a test depends on that person's data.
dv::auth::User user(const char* id, const char* role) {
  dv::auth::User u;
  u.id = id;
  u.role = role;
  return u;
}

dv::delivery::ListFilter filter(const char* status, const char* q, bool reports = false, bool unclaimed = false) {
  dv::delivery::ListFilter f;
  f.status = status;
  f.q = q;
  f.reports = reports;
  f.unclaimed = unclaimed;
  return f;
}

// Every filter with every kind of search text: the number, a phone in each
// of its forms and in part, part of a name in Arabic and in English in either
// case, a client's and a driver's name, text shorter than a trigram, LIKE's
// own characters taken literally, and a letter LIKE does not fold.
const std::vector<dv::delivery::ListFilter> filters = {
    filter("", ""),
    filter("delivered", ""),
    filter("available", ""),
    filter("", "", true),
    filter("", "", false, true),
    filter("taken", "", true, true),
    filter("", "1002"),
    filter("", "#1006"),
    filter("", " 1001 "),
    filter("", "0912345678"),
    filter("", "+249912345678"),
    filter("", "249912345678"),
    filter("", "912345678"),
    filter("", "2345"),
    filter("", "محمد"),
    filter("", "مح"),
    filter("", "م"),
    filter("", "SMITH"),
    filter("", "smi"),
    filter("", "sm"),
    filter("", "Acme"),
    filter("", "النيل"),
    filter("", "bravo log"),
    filter("", "omar"),
    filter("", "سائق"),
    filter("", "50%"),
    filter("", "a_a"),
    filter("", "émile"),
    filter("", "\"Jr"),
    filter("delivered", "sara"),
    filter("available", "car"),
};

TEST_F(OrderLists, AnswerWhatAScanOfTheOrdersAnswersThroughEveryChange) {
  migrate_until("delivery.3");
  db_->run("PRAGMA foreign_keys = OFF");
  seed();
  // The seeded orders are already there, so the migrations have to count them. Writes after this
  // point must keep the counts up to date.
  dv::db::migrate(*db_, dv::db::all_migrations());
  const auto staff = user("S", "employee"), org = user("A", "organization"), driver = user("D1", "driver");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "orders from before the tallies" : "after a day's writes");
    expect_kept_tallies();
    for (const auto* who : {&staff, &org, &driver}) {
      const auto viewer = actor(*who);
      for (const auto& f : filters) {
        SCOPED_TRACE(who->id + " status=" + f.status + " q=" + f.q + (f.reports ? " reports" : "") +
                     (f.unclaimed ? " unclaimed" : ""));
        const auto [numbers, total] = listed(viewer, f);
        EXPECT_EQ(numbers, scanned(viewer, f));
        // The total comes from the reply's meta and the numbers from its data, so a wrong count
        // shows here even when the rows are right.
        EXPECT_EQ(total, static_cast<std::int64_t>(numbers.size()));
      }
    }
    if (round == 0) change();
  }
}

TEST_F(OrderLists, SearchesFindTheTextOnlyWhereItIs) {
  migrate_until("delivery.3");
  db_->run("PRAGMA foreign_keys = OFF");
  seed();
  dv::db::migrate(*db_, dv::db::all_migrations());
  // Searching after the changes shows that renamed and deleted text is gone from the answers, not
  // just that new text was added.
  change();
  const auto staff = user("S", "employee");
  const auto viewer = actor(staff);
  // A few answers spelled out, so the scan above is not only compared with itself.
  const std::vector<std::pair<const char*, Numbers>> cases = {
      {"1002", {1002}},        {"0912345678", {1005, 1001}},  // the phone as typed locally
      {"محمد", {1001}},                                       // 1004, the other one, is gone
      {"SMITH", {1008, 1002}},                                // ASCII in either case; 1005 renamed
      {"Layla", {1005}},                                      // the new name found, the old one not
      {"smithson", {}},        {"bravo log", {1008, 1006}},   // the client renamed
      {"émile", {}},                                          // LIKE folds ASCII only; 1003 is deleted anyway
      {"Émile", {}},           {"مح", {1007, 1001}},          // shorter than a trigram
  };
  for (const auto& [q, expected] : cases) {
    SCOPED_TRACE(q);
    EXPECT_EQ(listed(viewer, filter("", q)).first, scanned(viewer, filter("", q)));
    EXPECT_EQ(listed(viewer, filter("", q)).first, expected);
  }
}

TEST_F(OrderLists, PagesWalkAnIndexInListOrder) {
  dv::db::migrate(*db_, dv::db::all_migrations());
  const auto staff = user("S", "employee"), org = user("A", "organization"), driver = user("D1", "driver");
  add_user("D1", "driver", "Omar", nullptr);
  // Has to be inserted before actor() runs for D1, since the viewer is built from the database and
  // carries the driver's category.
  db_->run("INSERT INTO driver_profiles (user_id, delivery_category) VALUES ('D1', 'car')");
  for (const auto* who : {&staff, &org, &driver}) {
    const auto viewer = actor(*who);
    for (const auto& f : {filter("", ""), filter("delivered", ""), filter("", "", true), filter("", "", false, true),
                          filter("", "Smith"), filter("taken", "0912345678")}) {
      SCOPED_TRACE(who->id + " status=" + f.status + " q=" + f.q);
      const auto sql = dv::delivery::list_sql(viewer, f);
      for (const auto& [top, step] : plan(sql.rows_sql)) {
        // Only the bare step is refused. A walk along an index reads "SCAN o USING INDEX ..." and
        // passes. The check knows the orders by their alias o, so list_sql has to keep that alias.
        EXPECT_NE(step, "SCAN o") << "a page reads every order";
        // A search sorts what it found; a list sorts only the page it shows.
        const bool sorts = step.find("TEMP B-TREE") != std::string::npos;
        if (f.q.empty()) {
          // A sort in the outermost query is allowed, but one in a nested step would run before
          // the page is cut.
          EXPECT_TRUE(top || !sorts) << "more than the page is sorted";
        }
      }
      for (const auto& [top, step] : plan(sql.count_sql)) EXPECT_NE(step, "SCAN o") << "a total reads every order";
    }
  }
}

TEST_F(OrderLists, RentalTalliesFollowEveryChange) {
  migrate_until("rentals.1");
  // The rentals below name a vehicle and an organization that this test never inserts.
  db_->run("PRAGMA foreign_keys = OFF");
  const auto add = [&](int number, const char* status) {
    db_->run(
        "INSERT INTO rentals (id, number, vehicle_id, organization_id, status, unit, duration, start_at, end_at, "
        "total, created_by, created_at) VALUES (?, ?, 'V', 'A', ?, 'day', 1, 0, 86400, 100, 'A', 0)",
        "R" + std::to_string(number), number, status);
  };
  add(1, "requested");
  add(2, "completed");
  add(3, "completed");
  // At this point the tallies must hold one requested and two completed rentals, counted from the
  // rows above.
  dv::db::migrate(*db_, dv::db::all_migrations());
  add(4, "requested");
  db_->run("UPDATE rentals SET status = 'confirmed' WHERE number = 1");
  db_->run("UPDATE rentals SET notes = 'x' WHERE number = 2");
  db_->run("DELETE FROM rentals WHERE number = 3");
  const auto rows = [&](const char* sql) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    auto row = db_->query(sql);
    while (row.step()) out.emplace_back(row.text(0), row.integer(1));
    return out;
  };
  // After the writes, rental 4 is requested, 1 confirmed and 2 completed, so both sides show three
  // statuses with a count of one.
  EXPECT_EQ(rows("SELECT status, n FROM rental_tallies WHERE n <> 0 ORDER BY 1"),
            rows("SELECT status, count(*) FROM rentals GROUP BY 1 ORDER BY 1"));
  const auto staff = user("S", "employee");
  EXPECT_EQ(dv::http::count_of(*db_, dv::rentals::list_sql(staff, "completed")), 1);
  // An empty status means no filter, so the three remaining rentals are counted together.
  EXPECT_EQ(dv::http::count_of(*db_, dv::rentals::list_sql(staff, "")), 3);
}

}  // namespace
