// What waits for staff, counted with the very queries of the lists the
// tiles open, and each user's own figures (server/docs/dashboard.md).
#include "dashboard/routes.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "content/routes.hpp"
#include "delivery/records.hpp"
#include "fleet/records.hpp"
#include "money/charges.hpp"
#include "procurement/routes.hpp"
#include "rentals/interval.hpp"
#include "rules/enums.hpp"
#include "solutions/records.hpp"
#include "users/routes.hpp"
#include "vehicles/records.hpp"

namespace dv::dashboard {
namespace {

using http::Json;
namespace chrono = std::chrono;

// Each handler reads the clock once and passes the value on, so all figures in one answer are
// measured from the same moment.
std::int64_t now_of(const http::Context& ctx) { return ctx.config.clock->now(); }

// ---- work counts ----

http::Reply work(http::Context& ctx) {
  db::Connection& db = ctx.db;
  const auth::User& me = ctx.user();
  const std::int64_t now = now_of(ctx);
  // Each filter sets a single field and leaves the others at their defaults, so every tile counts
  // one condition.
  delivery::ListFilter unclaimed;
  unclaimed.unclaimed = true;
  delivery::ListFilter reported;
  reported.reports = true;
  users::ListFilter pending;
  pending.status = "pending";

  Json counts = Json::object();
  // The payments screen opens on its "To confirm" filter: uploaded receipts.
  counts["receipts_to_confirm"] = money::count_payments(db, "uploaded");
  // The user is passed along because these counts follow what that user's own list shows.
  counts["orders_without_driver"] = delivery::count_listed(db, me, unclaimed);
  counts["driver_reports"] = delivery::count_listed(db, me, reported);
  counts["vehicles_to_review"] = vehicles::count_listed(db, me, "under_review");
  counts["new_fleet_requests"] = fleet::count_listed(db, me, "pending", false, now);
  counts["new_quote_requests"] = procurement::count_listed(db, me, "submitted");
  counts["new_solution_requests"] = solutions::count_listed(db, me, "submitted");
  // The earnings screen is the admins' alone.
  if (me.role == "admin") {
    // The balances carry a currency, so one payee can appear more than once. The set counts
    // people: someone owed in two currencies is one payout due. An employee's answer lacks this
    // key altogether, which differs from a 0.
    std::set<std::string> payees;
    for (const auto& owed : money::owed_balances(db)) payees.insert(owed.payee_id);
    counts["payouts_due"] = payees.size();
  }
  // The same count as new_fleet_requests, but with no status and the overdue flag set; `now`
  // decides what is overdue.
  counts["overdue_fleet_periods"] = fleet::count_listed(db, me, "", true, now);
  counts["accounts_to_approve"] = users::count_listed(db, pending);
  counts["unread_messages"] = content::count_messages(db, true);
  return http::data(std::move(counts));
}

// ---- own figures ----

// Answered in the order built: the screen shows tiles and groups in answer
// order, and a plain JSON object would sort them by name.
using OrderedJson = nlohmann::ordered_json;
// Status name to count over a fixed status list, zeros included.
template <class Statuses>
OrderedJson group_of(const Statuses& statuses, const std::function<std::int64_t(const std::string&)>& count) {
  // Keys are added in the order of `statuses`, which is the order the screen shows. `count` is
  // called once per status, so a callback that queries runs one query for each.
  OrderedJson group = OrderedJson::object();
  for (std::string_view status : statuses) group[std::string(status)] = count(std::string(status));
  return group;
}

// The same from a query giving (status, count) rows; statuses it has no row for count 0.
template <class Statuses, class... Args>
OrderedJson grouped(db::Connection& db, const Statuses& statuses, const std::string& sql, const Args&... args) {
  // Statuses are looked up through operator[], which gives 0 for one without a row. With the list
  // invited, quoted, awarded, not_awarded and the rows (quoted, 3) and (awarded, 1), the group
  // reads 0, 3, 1, 0. A status in the rows but not in the list is left out.
  std::map<std::string, std::int64_t> found;
  auto rows = db.query(sql, args...);
  while (rows.step()) found[rows.text(0)] = rows.integer(1);
  return group_of(statuses, [&](const std::string& status) { return found[status]; });
}

// Sums per currency, from a query giving (currency, cents) rows, as money entries.
template <class... Args>
void add_money(OrderedJson& money, db::Connection& db, const char* key, const std::string& sql, const Args&... args) {
  // One entry is added per row, so the query must group by currency. No rows add no entry, not an
  // amount of zero.
  auto rows = db.query(sql, args...);
  while (rows.step())
    money.push_back({{"key", key}, {"currency", rows.text(0)}, {"amount", money::amount_text(rows.integer(1))}});
}

// The last six Khartoum months, oldest first: each month's first day and
// its bounds in unix seconds (the end exclusive).
struct Month {
  // Kept as a date for the label, since the bounds below are moments in time and not calendar
  // days.
  chrono::sys_days first;
  std::int64_t from = 0, to = 0;
};
// Steps back in whole months, not days, so the length of a month does not matter and the year
// carries over. For a day in February 2025, `back` 5 gives September 2024 and `back` 0 gives
// February 2025.
std::vector<Month> last_six_months(std::int64_t now) {
  const chrono::year_month_day today{rentals::khartoum_day(now)};
  const chrono::year_month current{today.year(), today.month()};
  std::vector<Month> months;
  for (int back = 5; back >= 0; --back) {
    const chrono::year_month month = current - chrono::months(back);
    const chrono::sys_days first{month / 1};
    // This is also the first day of the following entry, so one month's `to` is the next one's
    // `from`: a moment at midnight belongs to the later month only.
    const chrono::sys_days next{(month + chrono::months(1)) / 1};
    months.push_back({first, rentals::khartoum_start(first), rentals::khartoum_start(next)});
  }
  return months;
}

// For each month, the count `sql` gives binding `args` and then the
// month's bounds.
template <class... Args>
OrderedJson months_of(db::Connection& db, std::int64_t now, const std::string& sql, const Args&... args) {
  OrderedJson months = OrderedJson::array();
  for (const Month& month : last_six_months(now)) {
    // The bounds are bound last, so in `sql` the placeholders for `args` must come first and those
    // for the start and the end must follow.
    auto row = db.query(sql, args..., month.from, month.to);
    // The result is not tested because a bare count(*) always gives a row. A month without matches
    // therefore stays in the list with 0.
    row.step();
    months.push_back({{"start", rentals::date_text(month.first)}, {"count", row.integer(0)}});
  }
  return months;
}

template <class... Args>
std::int64_t single(db::Connection& db, const std::string& sql, const Args&... args) {
  // For queries that always give one row, such as a count(*) without GROUP BY; the step is not
  // tested.
  auto row = db.query(sql, args...);
  row.step();
  return row.integer(0);
}

namespace enums = rules::enums;

// Requests of the five services made in a month: the platform's, or a
// client's own as its lists show them. Two texts, each reaching its index
// (one text with `me IS NULL OR ...` read every row of the five tables).
std::string requests_made(bool own) {
  struct Service {
    const char* table;
    const char* platform;
    const char* own;
  };
  constexpr Service services[] = {
      {"delivery_orders", "deleted_at IS NULL", "organization_id = ?1 AND deleted_at IS NULL"},
      {"rentals", "1", "organization_id = ?1"},
      {"fleet_requests", "1", "organization_id = ?1"},
      {"quote_requests", "1", "organization_id = ?1 AND solution_id IS NULL"},
      {"solutions", "1", "organization_id = ?1"},
  };
  std::string sql = "SELECT 0";
  for (const auto& service : services)
    sql += std::string(" + (SELECT count(*) FROM ") + service.table + " WHERE " +
           (own ? service.own : service.platform) + " AND created_at >= ?2 AND created_at < ?3)";
  return sql;
}

// The five services' requests by status, as the user's own lists count
// them (the whole platform's for staff); bookings are those the client made.
void add_service_groups(OrderedJson& groups, db::Connection& db, const auth::User& me, std::int64_t now) {
  groups["shipments"] = group_of(enums::delivery_order_statuses, [&](const std::string& status) {
    delivery::ListFilter filter;
    filter.status = status;
    return delivery::count_listed(db, me, filter);
  });
  const std::optional<std::string> client = auth::is_staff(me) ? std::nullopt : std::optional<std::string>(me.id);
  groups["bookings"] =
      client ? grouped(db, enums::rental_statuses,
                       "SELECT status, count(*) FROM rentals WHERE organization_id = ? GROUP BY status", *client)
             : grouped(db, enums::rental_statuses, "SELECT status, count(*) FROM rentals GROUP BY status");
  groups["fleet"] = group_of(enums::fleet_request_statuses, [&](const std::string& status) {
    return fleet::count_listed(db, me, status, false, now);
  });
  groups["quotes"] = group_of(enums::quote_request_statuses,
                              [&](const std::string& status) { return procurement::count_listed(db, me, status); });
  groups["solutions"] = group_of(enums::solution_statuses,
                                 [&](const std::string& status) { return solutions::count_listed(db, me, status); });
}

// The four sections of the answer. A role that fills only some of them still sends the rest as an
// empty object or list, so the screen finds all four keys.
struct Figures {
  OrderedJson tiles = OrderedJson::object();
  OrderedJson money = OrderedJson::array();
  OrderedJson groups = OrderedJson::object();
  OrderedJson months = OrderedJson::array();
};

Figures admin_figures(db::Connection& db, const auth::User& me, std::int64_t now) {
  Figures figures;
  users::ListFilter filter;
  filter.role = "organization";
  const std::int64_t organizations = users::count_listed(db, filter);
  filter.organization_type = "company";
  const std::int64_t companies = users::count_listed(db, filter);
  OrderedJson accounts = {{"company", companies}};
  for (std::string_view role : enums::roles) {
    users::ListFilter by_role;
    by_role.role = role;
    accounts[std::string(role)] = role == "organization" ? organizations - companies : users::count_listed(db, by_role);
  }
  figures.groups["accounts"] = std::move(accounts);
  add_service_groups(figures.groups, db, me, now);

  // From the sums kept per day (money.md): every currency with earnings, as the earnings give it.
  add_money(figures.money, db, "commission",
            "SELECT currency, sum(commission) FROM commission_days GROUP BY currency HAVING sum(earnings) > 0 "
            "ORDER BY currency");
  std::map<std::string, std::int64_t> owed;
  for (const auto& balance : money::owed_balances(db)) owed[balance.currency] += balance.cents;
  for (const auto& [currency, cents] : owed)
    figures.money.push_back(
        {{"key", "owed_to_providers"}, {"currency", currency}, {"amount", money::amount_text(cents)}});

  // Accounts keep their creation time as UTC text.
  figures.months = months_of(db, now,
                             "SELECT count(*) FROM users WHERE deleted_at IS NULL "
                             "AND created_at >= strftime('%Y-%m-%dT%H:%M:%SZ', ?, 'unixepoch') "
                             "AND created_at < strftime('%Y-%m-%dT%H:%M:%SZ', ?, 'unixepoch')");
  return figures;
}

Figures employee_figures(db::Connection& db, const auth::User& me, std::int64_t now) {
  Figures figures;
  add_service_groups(figures.groups, db, me, now);
  figures.months = months_of(db, now, requests_made(false), nullptr);
  return figures;
}

// What a client owes and has paid: its charges by state.
void add_client_money(Figures& figures, db::Connection& db, const std::string& me) {
  add_money(figures.money, db, "due",
            "SELECT currency, sum(amount_cents) FROM charges WHERE payer_id = ? AND status = 'unpaid' "
            "GROUP BY currency ORDER BY currency",
            me);
  // Paid, less what was given back; a charge refunded in full nets to nothing.
  add_money(figures.money, db, "spent",
            "SELECT c.currency, sum(c.amount_cents - (SELECT COALESCE(sum(p.refunded_cents), 0) FROM payments p "
            "WHERE p.charge_id = c.id AND p.status = 'confirmed')) FROM charges c "
            "WHERE c.payer_id = ? AND c.status IN ('paid', 'refunded') GROUP BY c.currency "
            "ORDER BY c.currency",
            me);
}

// What a payee has earned: waiting for a payout, and paid out.
void add_payee_money(Figures& figures, db::Connection& db, const std::string& me) {
  // Earnings are split by payout_id alone: each row is either without a payout and owed, or has
  // one and counts as paid out. Both use net_cents, so the platform's commission is not included.
  add_money(figures.money, db, "owed",
            "SELECT currency, sum(net_cents) FROM earnings WHERE payee_id = ? AND payout_id IS NULL "
            "GROUP BY currency ORDER BY currency",
            me);
  add_money(figures.money, db, "paid_out",
            "SELECT currency, sum(net_cents) FROM earnings WHERE payee_id = ? AND payout_id IS NOT NULL "
            "GROUP BY currency ORDER BY currency",
            me);
}

Figures organization_figures(db::Connection& db, const auth::User& me, std::int64_t now) {
  Figures figures;
  figures.tiles["bills_to_pay"] =
      single(db, "SELECT count(*) FROM charges WHERE payer_id = ? AND status = 'unpaid'", me.id);
  figures.tiles["receipts_checking"] =
      single(db,
             "SELECT count(*) FROM payments p JOIN charges c ON c.id = p.charge_id WHERE c.payer_id = ? "
             "AND p.status = 'uploaded'",
             me.id);
  // Offers made to it that it has not answered yet.
  figures.tiles["offers_waiting"] =
      fleet::count_listed(db, me, "found", false, now) + solutions::count_listed(db, me, "offered");
  add_client_money(figures, db, me.id);

  add_service_groups(figures.groups, db, me, now);
  figures.months = months_of(db, now, requests_made(true), me.id);
  return figures;
}

Figures driver_figures(db::Connection& db, const auth::User& me, std::int64_t now) {
  Figures figures;
  delivery::ListFilter open;
  open.unclaimed = true;
  figures.tiles["available"] = delivery::count_listed(db, me, open);
  // The filter takes one status at a time, so the tile is the sum over the statuses. An order has
  // a single status and is counted once.
  std::int64_t active = 0;
  for (std::string_view status : enums::advancing_statuses) {
    delivery::ListFilter filter;
    filter.status = status;
    active += delivery::count_listed(db, me, filter);
  }
  figures.tiles["active"] = active;
  delivery::ListFilter delivered;
  delivered.status = "delivered";
  figures.tiles["delivered"] = delivery::count_listed(db, me, delivered);
  add_payee_money(figures, db, me.id);
  // Its own deliveries only: the open ones it could take are a tile.
  figures.groups["shipments"] = grouped(
      db, enums::delivery_order_statuses,
      "SELECT status, count(*) FROM delivery_orders WHERE driver_id = ? AND deleted_at IS NULL GROUP BY status", me.id);
  // Months go by the order's creation, not by when the driver took or delivered it: an order made
  // in March and delivered in April counts for March.
  figures.months = months_of(db, now,
                             "SELECT count(*) FROM delivery_orders WHERE driver_id = ? AND deleted_at IS NULL "
                             "AND created_at >= ? AND created_at < ?",
                             me.id);
  return figures;
}

Figures partner_figures(db::Connection& db, const auth::User& me, std::int64_t now) {
  Figures figures;
  // The empty approval sets no state, while the next tile counts the vehicles under review among
  // them.
  figures.tiles["vehicles"] = vehicles::count_listed(db, me, "");
  figures.tiles["under_review"] = vehicles::count_listed(db, me, "under_review");
  // Rentals are reached through the vehicle, because the partner owns the vehicle and is not the
  // one who books. Bookings in any other status are not open and are left out.
  figures.tiles["open_bookings"] =
      single(db,
             "SELECT count(*) FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE v.owner_id = ? "
             "AND r.status IN ('requested', 'confirmed', 'active')",
             me.id);
  add_payee_money(figures, db, me.id);
  figures.groups["vehicles"] = group_of(enums::vehicle_approval_states, [&](const std::string& approval) {
    return vehicles::count_listed(db, me, approval);
  });
  // Unlike the tile above, this covers every status in the list, so finished bookings show here
  // too.
  figures.groups["vehicle_bookings"] =
      grouped(db, enums::rental_statuses,
              "SELECT r.status, count(*) FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE v.owner_id = ? "
              "GROUP BY r.status",
              me.id);
  figures.months =
      months_of(db, now,
                "SELECT count(*) FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE v.owner_id = ? "
                "AND r.created_at >= ? AND r.created_at < ?",
                me.id);
  return figures;
}

// The order in which the supplier's groups appear. A quote with a status missing from this list
// would not show in the group.
constexpr std::string_view quote_statuses[] = {"invited", "quoted", "awarded", "not_awarded"};

Figures supplier_figures(db::Connection& db, const auth::User& me, std::int64_t now) {
  Figures figures;
  // Still open to a price: invited to a request that takes quotes.
  figures.tiles["to_price"] =
      single(db,
             "SELECT count(*) FROM supplier_quotes q JOIN quote_requests r ON r.id = q.request_id "
             "WHERE q.supplier_id = ? AND q.status = 'invited' AND r.status = 'open'",
             me.id);
  // Awarded quotes are also in the my_quotes group below; the tile repeats that one figure.
  figures.tiles["won"] =
      single(db, "SELECT count(*) FROM supplier_quotes WHERE supplier_id = ? AND status = 'awarded'", me.id);
  // Products have no supplier of their own here: they are reached through the catalog they belong
  // to.
  figures.tiles["products"] = single(
      db, "SELECT count(*) FROM products p JOIN catalogs c ON c.id = p.catalog_id WHERE c.supplier_id = ?", me.id);
  figures.groups["my_quotes"] = grouped(
      db, quote_statuses, "SELECT status, count(*) FROM supplier_quotes WHERE supplier_id = ? GROUP BY status", me.id);
  // invited_at is compared with unix seconds directly, so the months count invitations received,
  // whether or not a price was given.
  figures.months = months_of(
      db, now, "SELECT count(*) FROM supplier_quotes WHERE supplier_id = ? AND invited_at >= ? AND invited_at < ?",
      me.id);
  return figures;
}

http::Reply mine(http::Context& ctx) {
  db::Connection& db = ctx.db;
  const auth::User& me = ctx.user();
  const std::int64_t now = now_of(ctx);
  Figures figures;
  if (me.role == "admin")
    figures = admin_figures(db, me, now);
  else if (me.role == "employee")
    figures = employee_figures(db, me, now);
  else if (me.role == "organization")
    figures = organization_figures(db, me, now);
  else if (me.role == "driver")
    figures = driver_figures(db, me, now);
  else if (me.role == "vehicle_partner")
    figures = partner_figures(db, me, now);
  else if (me.role == "supplier")
    figures = supplier_figures(db, me, now);
  const OrderedJson answer = {{"data",
                               {{"tiles", std::move(figures.tiles)},
                                {"money", std::move(figures.money)},
                                {"groups", std::move(figures.groups)},
                                {"months", std::move(figures.months)}}}};
  return http::bytes(answer.dump(), "application/json; charset=utf-8");
}

}  // namespace

// The work counts are for staff, while the own figures are open to any active user, staff
// included, and `mine` chooses them by role.
void register_routes(http::Router& router) {
  router.get("/dashboard", http::access::staff, work);
  router.get("/me/dashboard", http::access::active, mine);
}

}  // namespace dv::dashboard
