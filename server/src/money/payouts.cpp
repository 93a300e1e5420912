// Earnings owed to payees and the payouts an admin records after sending
// the money.
#include <stdexcept>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "money/internal.hpp"
#include "platform/audit.hpp"
#include "rules/bodies.hpp"

namespace dv::money {
namespace {

using http::Json;

// An empty organization_name counts as missing here: NULLIF turns '' into NULL and COALESCE then
// falls back to the person's name. The fragment needs the users table joined under the alias u.
constexpr const char* payee_name = "COALESCE(NULLIF(u.organization_name, ''), u.name)";

// A payee who is owed in two currencies appears as two entries, because amounts are never added
// across currencies. A missing phone is sent as null rather than left out.
http::Reply balances(http::Context& ctx) {
  Json list = Json::array();
  for (const auto& owed : owed_balances(ctx.db)) {
    list.push_back({{"payee_id", owed.payee_id},
                    {"currency", owed.currency},
                    {"name", owed.name},
                    {"role", owed.role},
                    {"phone", owed.phone ? Json(*owed.phone) : Json()},
                    {"amount", amount_json(owed.cents)}});
  }
  return http::data(std::move(list));
}

http::Reply unpaid(http::Context& ctx) {
  const std::string& payee_id = ctx.param("payee_id");
  // This separates an id that find_user does not know, which gets a 404, from a known payee with
  // nothing unpaid, who gets an empty list.
  if (!auth::find_user(ctx.db, payee_id)) throw http::Error(404, "NOT_FOUND");
  // The column order here is what the rows.integer and rows.text indexes below rely on. Sorting
  // uses the stored seconds, not the formatted text, and id settles ties.
  auto rows = ctx.db.query(
      "SELECT id, source, subject_number, strftime('%Y-%m-%dT%H:%M:%SZ', at, 'unixepoch'), net_cents, currency, "
      "gross_cents, commission_cents FROM earnings WHERE payee_id = ? AND payout_id IS NULL ORDER BY at, id",
      payee_id);
  Json list = Json::array();
  while (rows.step()) {
    list.push_back({{"id", rows.integer(0)},
                    {"source", rows.text(1)},
                    {"number", rows.text(2)},
                    {"at", rows.text(3)},
                    {"net", amount_json(rows.integer(4))},
                    {"currency", rows.text(5)},
                    {"gross", amount_json(rows.integer(6))},
                    {"commission", amount_json(rows.integer(7))}});
  }
  return http::data(std::move(list));
}

// The trailing space lets callers append a WHERE or ORDER BY directly. payout_json reads these
// seven columns by position, so the two must change together.
const std::string payout_select = std::string("SELECT p.id, p.payee_id, ") + payee_name +
                                  ", p.amount_cents, p.currency, p.reference, p.paid_at "
                                  "FROM payouts p JOIN users u ON u.id = p.payee_id ";

Json payout_json(const db::Statement& row) {
  return {{"id", row.text(0)},       {"payee_id", row.text(1)},
          {"name", row.text(2)},     {"amount", amount_json(row.integer(3))},
          {"currency", row.text(4)}, {"reference", row.text(5)},
          {"paid_at", row.text(6)}};
}

http::Reply history(http::Context& ctx) {
  const auto paging = ctx.paging();
  // Payouts sharing a paid_at fall back to when they were recorded, then to id. That gives a fixed
  // order, so rows with equal dates do not shift between pages.
  return http::paged_rows(ctx.db, paging, "SELECT count(*) FROM payouts",
                          payout_select + "ORDER BY p.paid_at DESC, p.at DESC, p.id DESC", payout_json);
}

// "#12, #15" for a refusal's message.
std::string numbered(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (auto id : ids) text += (text.empty() ? "#" : ", #") + std::to_string(id);
  return text;
}

// Refuses the payout as a whole unless every listed earning is this
// payee's, in this currency and not yet paid; gives their sum.
std::int64_t check_earnings(db::Connection& db, const Json& ids, const std::string& payee_id,
                            const std::string& currency) {
  // An id lands in at most one of these lists, the first test it fails. An already paid earning of
  // another payee is therefore reported as other_payee, not as paid.
  std::vector<std::int64_t> unknown, other_payee, other_currency, paid;
  std::int64_t sum = 0;
  // The LEFT JOIN keeps ids that match no earning as rows of NULLs, so they can be reported
  // instead of silently dropped. Ordering by j.key keeps the order of the request, which
  // numbered() then shows.
  auto rows = db.query(
      "SELECT j.value, e.id IS NULL, e.payee_id, e.currency, e.payout_id IS NOT NULL, e.net_cents "
      "FROM json_each(?) j LEFT JOIN earnings e ON e.id = j.value ORDER BY j.key",
      ids.dump());
  while (rows.step()) {
    const auto id = rows.integer(0);
    // Tested first because the remaining earning columns are NULL for an unknown id.
    if (rows.integer(1))
      unknown.push_back(id);
    else if (rows.text(2) != payee_id)
      other_payee.push_back(id);
    else if (rows.text(3) != currency)
      other_currency.push_back(id);
    else if (rows.integer(4))
      paid.push_back(id);
    else
      sum += rows.integer(5);
  }
  // The order of this table decides which refusal wins. If #12 is unknown and #15 is already paid,
  // the answer is EARNING_UNKNOWN naming only #12; #15 comes up once #12 has been removed.
  const std::pair<const std::vector<std::int64_t>&, std::pair<int, const char*>> refusals[] = {
      {unknown, {422, "EARNING_UNKNOWN"}},
      {other_payee, {422, "EARNING_OTHER_PAYEE"}},
      {other_currency, {422, "EARNING_OTHER_CURRENCY"}},
      {paid, {409, "EARNING_ALREADY_PAID"}},
  };
  for (const auto& [found, refusal] : refusals)
    if (!found.empty())
      throw http::Error(refusal.first, refusal.second, {{"earning_ids", "custom"}}, {{"ids", numbered(found)}});
  return sum;
}

http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::payout());
  const auto payee_id = body["payee_id"].get<std::string>();
  const auto currency = body["currency"].get<std::string>();
  const auto reference = body["reference"].get<std::string>();
  const auto paid_at = body["paid_at"].get<std::string>();
  // The dates are compared as text, which follows the calendar only while both have the same
  // year-month-day form. Today itself is accepted.
  if (paid_at > auth::khartoum_today()) http::refuse_field("paid_at", "too_big");
  const auth::User& admin = ctx.user();

  // Opened before the check, so that the sum, the payout row and the marking of the earnings
  // belong to one transaction. A throw anywhere below leaves before commit() is reached.
  db::Transaction transaction(ctx.db);
  const std::int64_t amount = check_earnings(ctx.db, body["earning_ids"], payee_id, currency);
  const std::string id = db::new_id();
  // The amount is the sum check_earnings computed from the stored earnings; the request carries no
  // total of its own.
  ctx.db.run(
      "INSERT INTO payouts (id, payee_id, currency, amount_cents, reference, paid_at, by_id, at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      id, payee_id, currency, amount, reference, paid_at, admin.id, auth::unix_now());
  // The conditions of check_earnings are repeated so that an earning already tied to a payout
  // cannot be moved to this one.
  ctx.db.run(
      "UPDATE earnings SET payout_id = ? WHERE id IN (SELECT value FROM json_each(?)) "
      "AND payout_id IS NULL AND payee_id = ? AND currency = ?",
      id, body["earning_ids"].dump(), payee_id, currency);
  // Also catches a repeated id: [12, 12] is summed twice by check_earnings, but the update changes
  // one row against a list size of 2, so this throws and the doubled amount is not committed.
  if (ctx.db.changes() != static_cast<std::int64_t>(body["earning_ids"].size()))
    throw std::logic_error("payout " + id + " did not cover exactly its checked earnings");

  const auto money = money_text(amount, currency);
  notifications::notify(
      ctx.db, payee_id,
      {"تم تحويل مستحقاتك", "Payout sent",
       "حوّلنا إليك " + money + " بتاريخ " + paid_at + " (الرقم المرجعي " + reference + ").",
       "We sent you " + money + " on " + paid_at + " (bank reference " + reference + ").", "/earnings"});
  platform::audit(ctx.db, admin.id, "payout.create", "payout", id,
                  {{"payee_id", payee_id},
                   {"currency", currency},
                   {"amount", amount_json(amount)},
                   {"earning_ids", body["earning_ids"]},
                   {"reference", reference},
                   {"paid_at", paid_at}});
  Json payout;
  {
    // Read back through payout_select because the payee's name lives in users, and so the reply
    // has the same shape as an entry of history(). The enclosing block ends the statement before
    // the commit.
    auto row = ctx.db.query(payout_select + "WHERE p.id = ?", id);
    row.step();
    payout = payout_json(row);
  }
  transaction.commit();
  return http::data(std::move(payout), 201);
}

}  // namespace

// Earnings of 3000 and 2000 cents in one currency give a single entry of 5000. Groups whose sum is
// zero or less are left out. ORDER BY 3 means the third selected column, the display name.
std::vector<Owed> owed_balances(db::Connection& db) {
  auto rows = db.query(std::string("SELECT e.payee_id, e.currency, ") + payee_name +
                       ", u.role, u.phone, sum(e.net_cents) FROM earnings e JOIN users u ON u.id = e.payee_id "
                       "WHERE e.payout_id IS NULL GROUP BY e.payee_id, e.currency HAVING sum(e.net_cents) > 0 "
                       "ORDER BY 3, e.payee_id, e.currency");
  std::vector<Owed> owed;
  // Owed's members are not in column order: currency is column 1 but is passed fifth.
  while (rows.step())
    owed.push_back({rows.text(0), rows.text(2), rows.text(3), rows.optional_text(4), rows.text(1), rows.integer(5)});
  return owed;
}

// The handlers do not check the role themselves, so the access level given here is what limits
// them to admins.
void register_payout_routes(http::Router& router) {
  router.get("/payouts/balances", http::access::admin, balances);
  router.get("/payouts/unpaid/{payee_id}", http::access::admin, unpaid);
  router.get("/payouts", http::access::admin, history);
  router.post("/payouts", http::access::admin, create);
}

}  // namespace dv::money
