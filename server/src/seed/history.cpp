// Demo history: six Khartoum months of finished requests, the money they
// brought and the accounts that came, behind the live demo records, so the
// reports and the dashboard's charts have a shape. Every record is in an end
// status and numbered below the live ones: no work count changes and the
// lists' first pages stay as the other seeds made them.
#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "delivery/records.hpp"
#include "money/charges.hpp"
#include "rentals/interval.hpp"
#include "seed/seed.hpp"

namespace dv::seed {
namespace {

using Json = nlohmann::json;
namespace chrono = std::chrono;
constexpr std::int64_t hour = 60 * 60;
constexpr std::int64_t day = 24 * hour;

struct Month {
  std::int64_t start, end;  // unix seconds, end exclusive
};

// The five months before this one and this one up to now, in Khartoum.
std::array<Month, 6> last_six_months(std::int64_t now) {
  const chrono::year_month_day today{rentals::khartoum_day(now)};
  const chrono::year_month current = today.year() / today.month();
  std::array<Month, 6> months{};
  for (int r = 0; r < 6; ++r) {
    // Index 0 is five months back and index 5 is the current month. The year carries over by
    // itself: with now in March, index 0 is October of the year before.
    const auto month = current - chrono::months(5 - r);
    const auto start = rentals::khartoum_start(chrono::sys_days(month / 1));
    // The current month is cut at nine tenths of the time passed since its start, so ten days in,
    // its records fall within the first nine days. The other months end exactly where the next one
    // starts.
    const auto end = r == 5 ? start + (now - start) * 9 / 10
                            : rentals::khartoum_start(chrono::sys_days((month + chrono::months(1)) / 1));
    months[r] = {start, end};
  }
  return months;
}

std::string date_of(std::int64_t at) { return rentals::date_text(rentals::khartoum_day(at)); }

// Gives an empty string when no account has the e-mail; history() tests for that and stops before
// it writes anything.
std::string user_id(db::Connection& db, const char* email) {
  auto row = db.query("SELECT id FROM users WHERE email = ?", email);
  return row.step() ? row.text(0) : std::string();
}

// Copies live demo records as past ones: every column as the template's
// but those in `set`.
class Cloner {
 public:
  explicit Cloner(db::Connection& db) : db_(db) {}

  // One of the live records that match, taken in turn, so the past ones vary.
  std::optional<std::string> template_of(const std::string& table, const std::string& where, int k) {
    // The ids for a filter are read once and kept. That read comes before the first copy with the
    // same status is inserted, so the copies don't become templates for later ones.
    const auto key = table + " " + where;
    auto found = templates_.find(key);
    if (found == templates_.end()) {
      std::vector<std::string> ids;
      // Table and filter are joined into the SQL text, as a table name can't be a bound parameter.
      // They must stay fixed texts from `plans` and its statuses, not input.
      auto rows = db_.query("SELECT id FROM " + table + " WHERE " + where + " ORDER BY number");
      while (rows.step()) ids.push_back(rows.text(0));
      found = templates_.emplace(key, std::move(ids)).first;
    }
    // Without a live record in that status there is nothing to copy; requests() then skips the
    // request and no number is used up.
    if (found->second.empty()) return std::nullopt;
    // With three templates, k = 7 takes index 1, the second by number, and k = 9 starts over at
    // index 0.
    return found->second[static_cast<std::size_t>(k) % found->second.size()];
  }

  // Inserts one row selected from the template's own row, so columns added to the table later are
  // copied without a change here. Rows in other tables that belong to the template are not copied.
  // `set` must give a new id, and a key that is no column of the table is ignored without an
  // error.
  void copy(const std::string& table, const std::string& template_id, const Json& set) {
    std::string columns, values;
    for (const auto& column : columns_of(table)) {
      columns += (columns.empty() ? "" : ", ") + column;
      // For columns id, number and status with id and number in `set`, the list becomes
      // json_extract(?1, '$.id'), json_extract(?1, '$.number'), status. Numbers keep their type
      // this way and a JSON null is stored as NULL.
      values += (values.empty() ? "" : ", ") + (set.contains(column) ? "json_extract(?1, '$." + column + "')" : column);
    }
    db_.run("INSERT INTO " + table + " (" + columns + ") SELECT " + values + " FROM " + table + " WHERE id = ?2",
            set.dump(), template_id);
  }

 private:
  // Reads the column names on first use of a table. The returned reference stays valid when other
  // tables are added, because std::map doesn't move its entries.
  const std::vector<std::string>& columns_of(const std::string& table) {
    auto& columns = columns_[table];
    if (columns.empty()) {
      auto rows = db_.query("SELECT name FROM pragma_table_info(?)", table);
      while (rows.step()) columns.push_back(rows.text(0));
    }
    return columns;
  }

  db::Connection& db_;
  std::map<std::string, std::vector<std::string>> templates_;
  std::map<std::string, std::vector<std::string>> columns_;
};

// How many requests of each service each month, oldest first: a rise with
// a dip, so the trend has a shape.
struct Plan {
  const char* table;
  const char* live;  // the template's filter besides its status
  // Same index as the array from last_six_months().
  std::array<int, 6> per_month;
  std::array<const char*, 2> ends;  // done, stopped
};
// requests() appends " AND status = ..." to `live`, so a table without a filter of its own has
// "1", which is true for every row. Delivery templates need a fee, since delivery() charges the
// copied one. The sum of `per_month`, 4 + 6 + 5 + 8 + 9 + 7 = 39 for deliveries, also decides how
// far below the live numbers the copies begin. A new table needs its own branch in requests(), or
// it would be handled as a solution.
const Plan plans[] = {
    {"delivery_orders",
     "solution_id IS NULL AND deleted_at IS NULL AND fee IS NOT NULL",
     {4, 6, 5, 8, 9, 7},
     {"delivered", "cancelled"}},
    {"rentals", "fleet_request_id IS NULL AND unit <> 'month'", {2, 3, 4, 3, 5, 4}, {"completed", "cancelled"}},
    {"fleet_requests", "1", {1, 1, 2, 1, 2, 2}, {"approved", "rejected"}},
    {"quote_requests", "solution_id IS NULL", {2, 3, 2, 4, 3, 3}, {"awarded", "closed"}},
    {"solutions", "1", {1, 2, 1, 2, 2, 2}, {"completed", "declined"}},
};

// The state shared by the steps that history() runs. requests() makes the records and, through
// pay(), fills `paid`, which refunds() reads afterwards; payouts() finds the earnings from the
// same run in the database. history() fills the fields by position, so their order here must match
// that call.
struct History {
  db::Connection& db;
  const Demo& demo;
  Cloner cloner;
  std::string admin, employee, org;
  std::int64_t now;
  // Counts the receipts made so far; it picks the confirming staff member and keeps the transfer
  // references apart.
  int receipts = 0;
  struct Paid {
    std::string payment_id;
    std::int64_t at, cents;
    std::string currency;
  };
  std::vector<Paid> paid;
  // The next free number per table, set by number_below_live() before the first copy.
  std::map<std::string, std::int64_t> next_number;

  // Two of three go to the admin: 0 and 1 give the admin, 2 the employee, 3 the admin again.
  std::string staff(int k) const { return k % 3 == 2 ? employee : admin; }
  // What followed a record happened before the seeding, however recent the record.
  std::int64_t past(std::int64_t at) const { return std::min(at, now - 10 * 60); }

  void audit(std::int64_t at, const std::string& actor, const char* action, const char* type, const std::string& id,
             const Json& changes) {
    db.run("INSERT INTO audit_log (at, actor_id, action, subject_type, subject_id, changes) VALUES (?, ?, ?, ?, ?, ?)",
           at, actor, action, type, id, changes.dump());
  }

  // A charge of the record paid by a receipt that staff confirmed at `at`.
  void pay(std::string_view kind, const std::string& subject_id, std::int64_t number, const std::string& payer,
           std::int64_t cents, const std::string& currency, std::int64_t at,
           std::optional<std::string> period_start = std::nullopt,
           std::optional<std::string> period_end = std::nullopt) {
    // The cap comes first because the other times are counted back from it: the charge two hours
    // before, the receipt one hour before, the confirmation at `at`. Capped or not, they stay in
    // that order and in the past.
    at = past(at);
    const auto charge = money::create_charge(db, {.kind = kind,
                                                  .subject_id = subject_id,
                                                  .subject_number = std::to_string(number),
                                                  .payer_id = payer,
                                                  .amount_cents = cents,
                                                  .currency = currency,
                                                  .period_start = std::move(period_start),
                                                  .period_end = std::move(period_end)});
    // create_charge() is given no time, so the charge is dated afterwards.
    db.run("UPDATE charges SET created_at = ? WHERE id = ?", at - 2 * hour, charge);
    const auto who = staff(receipts++);
    // `receipts` was already raised on the line above, so the first reference ends in 610000 + 37
    // = 610037 and the next in 610074. The prefix follows the currency.
    const auto reference = (currency == "USD" ? "FIB-SWIFT-" : "KHB-TRF-") + std::to_string(610'000 + receipts * 37);
    const auto payment = money::seed_receipt(
        db, demo.data_dir,
        {.charge_id = charge, .status = "confirmed", .staff_id = who, .reference = reference, .at = at - hour});
    audit(at, who, "payment.confirm", "payment", payment, {{"reference", reference}});
    // Keeps the capped time, which refunds() counts its days from.
    paid.push_back({payment, at, cents, currency});
  }

  // Call it once per copied record. Without number_below_live() before it, the map would start the
  // table at 0.
  std::int64_t number_for(const std::string& table) { return next_number[table]++; }

  // The client who asked for a record just copied.
  std::string organization_of(const std::string& table, const std::string& id) {
    auto row = db.query("SELECT organization_id FROM " + table + " WHERE id = ?", id);
    row.step();
    return row.text(0);
  }

  void delivery(const std::string& template_id, const std::string& status, std::int64_t at) {
    const auto id = db::new_id();
    const auto number = number_for("delivery_orders");
    // The template's driver report belongs to the live order, so the copy gets NULL. Status,
    // client, driver and fee come over unchanged.
    cloner.copy("delivery_orders", template_id,
                {{"id", id}, {"number", number}, {"created_at", at}, {"driver_report", nullptr}});
    // A cancelled order brings no charge and no earning.
    if (status != "delivered") return;
    std::string client, driver;
    std::int64_t fee = 0;
    {
      // Read back from the new row, which has the template's values; the block ends the query
      // before pay() starts to write.
      auto row = db.query("SELECT organization_id, driver_id, fee FROM delivery_orders WHERE id = ?", id);
      row.step();
      client = row.text(0);
      driver = row.optional_text(1).value_or("");
      fee = row.integer(2);
    }
    pay(money::delivery, id, number, client, fee, "SDG", at + 3 * hour);
    // An order without a driver is still paid for by the client, but nobody earns from it.
    if (driver.empty()) return;
    delivery::record_earning(db, id, number, driver, fee);
    // The earning is found by its order, and its date is moved to two days after the order was
    // made, or to the latest past time if that is earlier.
    db.run("UPDATE earnings SET at = ? WHERE subject_id = ?", past(at + 2 * day), id);
  }

  void rental(const std::string& template_id, const std::string& status, std::int64_t at, int k) {
    const auto id = db::new_id();
    const auto number = number_for("rentals");
    // Every third completed booking was priced in dollars.
    const bool usd = status == "completed" && k % 3 == 1;
    std::int64_t length = 0, total = 0;
    std::optional<std::string> owner;
    double percent = 0;
    {
      auto row = db.query(
          "SELECT r.end_at - r.start_at, r.total, v.owner_id, r.commission_percent FROM rentals r "
          "JOIN vehicles v ON v.id = r.vehicle_id WHERE r.id = ?",
          template_id);
      row.step();
      length = row.integer(0);
      // Dollar totals are made up here, in cents: k = 4 gives 15,000, k = 1 gives 20,000 and k =
      // 10 gives 25,000. Other bookings keep the template's total.
      total = usd ? 15'000 + 5'000 * (k % 4) : row.integer(1);
      owner = row.optional_text(2);
      percent = row.is_null(3) ? 0 : row.real(3);
    }
    // A finished booking ended before now: a recent one was made and started early enough.
    const auto start = std::min(at + 6 * hour, now - hour - length);
    // Moves the creation back with the start, keeping six hours between them: 31 hours ago in that
    // example. The payment two hours after creation then still comes before `pay_by` and before
    // the start.
    at = std::min(at, start - 6 * hour);
    Json set = {{"id", id}, {"number", number}, {"created_at", at}, {"pay_by", at + 3 * hour}};
    set["start_at"] = start;
    set["end_at"] = start + length;
    set["total"] = total;
    set["currency"] = usd ? "USD" : "SDG";
    // The total may differ from the template's, so the owner's share is worked out again. Taking
    // `net` as the rest makes commission and net add up to the total exactly.
    if (owner) {
      const auto cut = money::commission_cents(total, percent);
      set["commission"] = cut;
      set["net"] = total - cut;
    }
    cloner.copy("rentals", template_id, set);
    if (status != "completed") return;
    const std::string client = organization_of("rentals", id);
    const std::string currency = usd ? "USD" : "SDG";
    pay(money::rental, id, number, client, total, currency, at + 2 * hour);
    // A vehicle without an owner has no payee, so the client's payment leaves no earning.
    if (!owner) return;
    const auto earning =
        money::add_earning(db, {*owner, money::rental, id, std::to_string(number), total, percent, currency});
    // Dated at the end of the booking, when the owner has earned it.
    db.run("UPDATE earnings SET at = ? WHERE id = ?", past(start + length), earning);
  }

  void fleet(const std::string& template_id, const std::string& status, std::int64_t at, int k) {
    const auto id = db::new_id();
    const auto number = number_for("fleet_requests");
    // Odd k is priced in dollars. Totals are in cents and grow with k: k = 21 gives 180,000 +
    // 420,000 = 600,000, which is 6,000 dollars.
    const std::string currency = k % 2 ? "USD" : "SDG";
    const std::int64_t total = currency == "USD" ? 180'000 + 20'000 * k : 95'000'000 + 5'000'000 * k;
    // Day 7 to day 36, both counted, is a contract of 30 days.
    const auto start = date_of(at + 7 * day), end = date_of(at + 36 * day);
    // Past contracts are the other organization's: the company's own list stays the live demo's.
    Json set = {{"id", id},
                {"number", number},
                {"created_at", at},
                {"updated_at", at + 3 * day},
                {"start_date", start},
                {"end_date", end},
                {"organization_id", org}};
    // Other endings keep whatever price columns their template has.
    if (status == "approved") {
      set["currency"] = currency;
      set["quoted_total"] = total;
    }
    cloner.copy("fleet_requests", template_id, set);
    if (status != "approved") return;
    const std::string client = organization_of("fleet_requests", id);
    // Paid on day 4, before the contract starts on day 7. The charged period is closed with day
    // 37, the day after `end_date`.
    pay(money::fleet_period, id, number, client, total, currency, at + 4 * day, start, date_of(at + 37 * day));
  }

  // Takes no status: the template already has it, and no ending of a quote request leads to a
  // charge here.
  void quote(const std::string& template_id, std::int64_t at) {
    cloner.copy("quote_requests", template_id,
                {{"id", db::new_id()},
                 {"number", number_for("quote_requests")},
                 {"created_at", at},
                 {"updated_at", at + 5 * day},
                 {"needed_by", date_of(at + 21 * day)}});
  }

  void solution(const std::string& template_id, const std::string& status, std::int64_t at, int k) {
    const auto id = db::new_id();
    const auto number = number_for("solutions");
    // The other way round from fleet(): even k is in dollars. k = 8 gives 420,000 + 280,000 =
    // 700,000 cents, or 7,000 dollars.
    const std::string currency = k % 2 ? "SDG" : "USD";
    const std::int64_t offer = currency == "USD" ? 420'000 + 35'000 * k : 310'000'000 + 12'000'000 * k;
    cloner.copy("solutions", template_id,
                {{"id", id},
                 {"number", number},
                 {"created_at", at},
                 {"updated_at", at + 20 * day},
                 {"needed_by", date_of(at + 30 * day)},
                 {"offer_amount", offer},
                 {"currency", currency}});
    // A declined request keeps its offer, but no charge follows.
    if (status != "completed") return;
    const std::string client = organization_of("solutions", id);
    pay(money::solution, id, number, client, offer, currency, at + 6 * day);
  }

  // Numbers below the live records', oldest first.
  void number_below_live() {
    for (const auto& plan : plans) {
      int count = 0;
      for (const int n : plan.per_month) count += n;
      // Must be read before the first copy, which would lower the minimum. With 1001 as the lowest
      // live order, the 39 planned deliveries take 962 to 1000. An empty table counts as if its
      // lowest were 1000. Requests skipped for want of a template leave the highest of these
      // numbers unused.
      auto row = db.query(std::string("SELECT COALESCE(min(number), 1000) FROM ") + plan.table);
      row.step();
      next_number[plan.table] = row.integer(0) - count;
    }
  }

  void requests(const std::array<Month, 6>& months) {
    number_below_live();
    // Months are the outer loop so that a table's numbers rise from one month to the next.
    for (int r = 0; r < 6; ++r) {
      for (const auto& plan : plans) {
        const int n = plan.per_month[r];
        for (int i = 0; i < n; ++i) {
          // Drives the variety: template, ending, currency and price all follow from k, so the
          // same live data gives the same mix on each run.
          const int k = r * 7 + i;
          // About one in four stopped; fleet requests also end without a vehicle found.
          std::string status = (k % 4 == 3) ? plan.ends[1] : plan.ends[0];
          // Replaces either ending: k = 14 would have been approved and k = 19 rejected, and both
          // become not_found.
          if (std::string_view(plan.table) == "fleet_requests" && k % 5 == 4) status = "not_found";
          const auto template_id =
              cloner.template_of(plan.table, std::string(plan.live) + " AND status = '" + status + "'", k);
          if (!template_id) continue;
          const auto span = months[r].end - months[r].start;
          // Spread over the month, off the hour, never after now.
          const std::int64_t at = months[r].start + span * (2 * i + 1) / (2 * n) + (k * 677) % 3600;
          // Matters early in the current month, when the span is so short that the added seconds
          // could pass its end.
          const std::int64_t when = std::min(at, months[r].end);
          const std::string_view table = plan.table;
          if (table == "delivery_orders")
            delivery(*template_id, status, when);
          else if (table == "rentals")
            rental(*template_id, status, when, k);
          else if (table == "fleet_requests")
            fleet(*template_id, status, when, k);
          else if (table == "quote_requests")
            quote(*template_id, when);
          else
            solution(*template_id, status, when, k);
        }
      }
    }
  }

  // A couple of receipts partly given back a few days after they were confirmed.
  void refunds() {
    int made = 0;
    // Takes the fourth receipt and then every eleventh after it, indexes 3 and 14, until two
    // refunds are made. With fewer receipts there are fewer refunds.
    for (std::size_t i = 3; i < paid.size() && made < 2; i += 11) {
      const auto& receipt = paid[i];
      const auto at = std::min(receipt.at + 3 * day, now - hour);
      const auto cents = receipt.cents / 4;
      // A quarter of less than four cents rounds down to 0; such a receipt is passed over and
      // doesn't count as made.
      if (cents < 1) continue;
      db.run("INSERT INTO refunds (payment_id, amount_cents, reason, by_id, at) VALUES (?, ?, ?, ?, ?)",
             receipt.payment_id, cents, "أُلغي جزء من الطلب بعد الدفع", admin, at);
      // The payment carries its own refunded total, which has to agree with the refund rows.
      db.run("UPDATE payments SET refunded_cents = refunded_cents + ? WHERE id = ?", cents, receipt.payment_id);
      audit(at, admin, "payment.refund", "payment", receipt.payment_id, {{"amount", money::amount_json(cents)}});
      ++made;
    }
  }

  // Earnings made here were paid out, one transfer per payee and currency,
  // but for the last month's of those the live demo already owes: they add
  // to what is owed without anyone new waiting for a payout.
  void payouts(std::int64_t first_earning) {
    // `last` is the time of the payee's newest earning in the group, and `until` the time before
    // which earnings are covered by the transfer.
    struct Due {
      std::string payee, currency;
      std::int64_t cents, last, until;
    };
    std::vector<Due> due;
    {
      // The joined part lists the payees and currencies with unpaid earnings from before this run
      // (id below ?1). DISTINCT keeps it to one row per pair, so the join doesn't count an earning
      // twice in the sum. A pair not in it gets everything paid; a pair in it only what is older
      // than 30 days. The last column tells the two cases apart.
      auto rows = db.query(
          "SELECT e.payee_id, e.currency, sum(e.net_cents), max(e.at), o.payee_id IS NULL FROM earnings e "
          "LEFT JOIN (SELECT DISTINCT payee_id, currency FROM earnings WHERE payout_id IS NULL AND id < ?1) o "
          "ON o.payee_id = e.payee_id AND o.currency = e.currency "
          "WHERE e.id >= ?1 AND e.payout_id IS NULL AND (o.payee_id IS NULL OR e.at < ?2) "
          "GROUP BY e.payee_id, e.currency",
          first_earning, now - 30 * day);
      while (rows.step())
        due.push_back(
            {rows.text(0), rows.text(1), rows.integer(2), rows.integer(3), rows.integer(4) ? now : now - 30 * day});
    }
    int k = 0;
    // The groups were collected first because this loop updates the table that query reads.
    for (const auto& item : due) {
      const auto id = db::new_id();
      // Four days after the newest earning covered, or ten minutes ago if that is earlier.
      // Earnings are capped the same way, so the transfer doesn't come before them.
      const auto at = past(item.last + 4 * day);
      const auto reference = (item.currency == "USD" ? "FIB-SWIFT-" : "KHB-TRF-") + std::to_string(720'100 + ++k * 53);
      db.run(
          "INSERT INTO payouts (id, payee_id, currency, amount_cents, reference, paid_at, by_id, at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          id, item.payee, item.currency, item.cents, reference, date_of(at), admin, at);
      // Has to mark the same earnings that were summed, or the payout's amount would not match its
      // rows. `until` repeats the query's limit; where it is `now` it leaves nothing out, as
      // earnings from this run are dated earlier.
      db.run(
          "UPDATE earnings SET payout_id = ? WHERE id >= ? AND payout_id IS NULL AND payee_id = ? AND currency = ? "
          "AND at < ?",
          id, first_earning, item.payee, item.currency, item.until);
    }
  }

  // The live accounts joined over the months, in the order they were made;
  // the accounts waiting for staff stay the newest.
  void accounts(const std::array<Month, 6>& months) {
    std::vector<std::string> ids;
    {
      // Accounts in another status are not moved.
      auto rows = db.query("SELECT id FROM users WHERE status = 'active' ORDER BY created_at, id");
      while (rows.step()) ids.push_back(rows.text(0));
    }
    const auto first = months[0].start, last = now - 7 * day;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // Ten accounts are placed at 0/10 to 9/10 of the span, so the last stays clear of its end, a
      // week ago. Multiplying before dividing keeps the whole-number fraction from becoming 0.
      const auto at = first + (last - first) * static_cast<std::int64_t>(i) / static_cast<std::int64_t>(ids.size());
      // Unlike the unix seconds of the records above, this column is ISO text in UTC, so the time
      // is formatted on the way in.
      db.run("UPDATE users SET created_at = strftime('%Y-%m-%dT%H:%M:%SZ', ?, 'unixepoch') WHERE id = ?", at, ids[i]);
    }
  }
};

}  // namespace

// Runs after the seeds that make the live records, since these are its templates. If one of the
// three accounts is missing it returns without writing. The steps depend on each other: the
// earnings' starting id is taken first, requests() makes records, receipts and earnings, and
// refunds() and payouts() then work on what it made.
void history(db::Connection& db, const Demo& demo) {
  const auto now = auth::unix_now();
  const auto months = last_six_months(now);
  History history{db,
                  demo,
                  Cloner(db),
                  user_id(db, "admin@dunvelo.test"),
                  user_id(db, "employee@dunvelo.test"),
                  user_id(db, "org@dunvelo.test"),
                  now,
                  0,
                  {},
                  {}};
  if (history.admin.empty() || history.employee.empty() || history.org.empty()) return;
  // Earnings with this id or a higher one come from this run, which is how payouts() leaves the
  // live ones alone. It must be read before requests(); an empty table gives 1.
  const std::int64_t first_earning = [&] {
    auto row = db.query("SELECT COALESCE(max(id), 0) + 1 FROM earnings");
    row.step();
    return row.integer(0);
  }();
  history.requests(months);
  history.refunds();
  history.payouts(first_earning);
  history.accounts(months);
  demo.out << "History: six months of finished requests of every service, " << history.paid.size()
           << " confirmed receipts in SDG and USD, refunds, payouts and accounts over the months.\n";
}

}  // namespace dv::seed
