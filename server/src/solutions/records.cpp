#include "solutions/records.hpp"

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "http/error.hpp"
#include "money/charges.hpp"

namespace dv::solutions {
namespace {

using http::Json;

Json optional_json(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }

const std::string row_columns =
    "s.id, s.number, s.status, s.offer_amount, s.currency, s.description, "
    "COALESCE(NULLIF(o.organization_name, ''), o.name), c.name_ar, c.name_en, "
    "strftime('%Y-%m-%dT%H:%M:%SZ', s.created_at, 'unixepoch')";
const std::string row_joins = " JOIN users o ON o.id = s.organization_id JOIN cities c ON c.id = s.destination_city_id";

// What list entries and details share. Only staff learn whose it is: a
// client knows its own name.
Json row_json(const db::Statement& row, bool staff) {
  Json value = {{"id", row.text(0)},          {"number", row.integer(1)}, {"status", row.text(2)},
                {"description", row.text(5)}, {"city_ar", row.text(7)},   {"city_en", row.text(8)},
                {"created_at", row.text(9)}};
  if (!row.is_null(3)) {
    value["offer_amount"] = money::amount_json(row.integer(3));
    value["currency"] = row.text(4);
  }
  if (staff) value["organization"] = {{"name", row.text(6)}};
  return value;
}

// Shipments and quote requests of the solution: id, number, status, oldest first.
Json linked(db::Connection& db, const std::string& sql, const std::string& solution_id) {
  auto rows = db.query(sql, solution_id);
  Json list = Json::array();
  while (rows.step()) list.push_back({{"id", rows.text(0)}, {"number", rows.integer(1)}, {"status", rows.text(2)}});
  return list;
}

}  // namespace

std::optional<Solution> find_solution(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT id, number, status, organization_id, offer_amount, COALESCE(currency, 'SDG') FROM solutions "
      "WHERE id = ?",
      id);
  if (!row.step()) return std::nullopt;
  Solution solution;
  solution.id = row.text(0);
  solution.number = row.integer(1);
  solution.status = row.text(2);
  solution.organization_id = row.text(3);
  if (!row.is_null(4)) solution.offer_amount = row.integer(4);
  solution.currency = row.text(5);
  return solution;
}

Json detail_json(db::Connection& db, const auth::User& user, const std::string& id) {
  auto row = db.query("SELECT " + row_columns +
                          ", s.organization_id, o.phone, s.needed_by, s.attachment_file_id, s.offer_note, "
                          "s.destination_city_id FROM solutions s" +
                          row_joins + " WHERE s.id = ?",
                      id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  const SolutionState state{row.text(2), row.text(10)};
  const bool staff = auth::is_staff(user);
  Json value = row_json(row, staff);
  if (staff) value["organization"]["phone"] = optional_json(row.optional_text(11));
  value["needed_by"] = optional_json(row.optional_text(12));
  value["attachment_file_id"] = optional_json(row.optional_text(13));
  value["offer_note"] = optional_json(row.optional_text(14));
  value["destination_city_id"] = row.text(15);
  value["actions"] = allowed_actions(user, state);
  Json charge = money::charge_of(db, money::solution, id, user);
  if (!charge.is_null()) value["charge"] = std::move(charge);
  value["delivery_orders"] = linked(
      db, "SELECT id, number, status FROM delivery_orders WHERE solution_id = ? AND deleted_at IS NULL ORDER BY number",
      id);
  // Supplier prices are the staff's working papers.
  if (staff)
    value["quote_requests"] =
        linked(db, "SELECT id, number, status FROM quote_requests WHERE solution_id = ? ORDER BY number", id);
  value["history"] = platform::history_entries(db, history_table, id);
  return value;
}

http::ListSql<std::string, std::string> solution_list_sql(const auth::User& user, const std::string& status) {
  // Values bound in the conditions themselves: joined in from a one-row
  // `WITH p` they kept the order's index unused, every row sorted for a
  // page. A filter left out still names its parameter, so that LIMIT and
  // OFFSET, added last, keep their numbers.
  std::string where = auth::is_staff(user) ? " WHERE ?1 IS NOT NULL" : " WHERE s.organization_id = ?1";
  where += status.empty() ? " AND ?2 IS NOT NULL" : " AND s.status = ?2";
  return http::list_sql("SELECT count(*) FROM solutions s" + where,
                        "SELECT " + row_columns + " FROM solutions s" + row_joins + where + " ORDER BY s.number DESC",
                        user.id, status);
}

Json list_entry(const db::Statement& row, const auth::User& user) { return row_json(row, auth::is_staff(user)); }

std::int64_t count_listed(db::Connection& db, const auth::User& user, const std::string& status) {
  return http::count_of(db, solution_list_sql(user, status));
}

Solution add_solution(db::Connection& db, const Json& body, const std::string& organization_id,
                      const std::string& actor_id) {
  Solution made;
  made.id = db::new_id();
  made.number = db::next_number(db, "solutions", 5001);
  made.status = "submitted";
  made.organization_id = organization_id;
  const auto now = auth::unix_now();
  db.run(
      "INSERT INTO solutions (id, number, organization_id, status, description, destination_city_id, needed_by, "
      "attachment_file_id, created_by, created_at, updated_at) VALUES (?, ?, ?, 'submitted', ?, ?, ?, ?, ?, ?, ?)",
      made.id, made.number, organization_id, body.at("description").get<std::string>(),
      body.at("destination_city_id").get<std::string>(), http::text_member(body, "needed_by"),
      http::text_member(body, "attachment_file_id"), actor_id, now, now);
  platform::add_history(db, history_table, made.id, "submitted", std::nullopt, actor_id);
  return made;
}

nlohmann::json offer_fields(db::Connection& db, const std::string& id) {
  auto row = db.query("SELECT status, offer_amount, currency, offer_note FROM solutions WHERE id = ?", id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  nlohmann::json offer = nullptr;
  if (!row.is_null(1))
    offer = {{"amount", money::amount_json(row.integer(1))},
             {"currency", row.text(2)},
             {"note", row.is_null(3) ? nlohmann::json(nullptr) : nlohmann::json(row.text(3))}};
  return {{"status", row.text(0)}, {"offer", std::move(offer)}};
}

void set_offer(db::Connection& db, const std::string& id, std::int64_t amount, const std::string& currency,
               const std::optional<std::string>& note) {
  db.run("UPDATE solutions SET offer_amount = ?, currency = ?, offer_note = ? WHERE id = ?", amount, currency, note,
         id);
}

void bill_offer(db::Connection& db, const Solution& solution) {
  // No deadline: a solution is never cancelled, so none would be applied.
  money::NewCharge charge;
  charge.kind = money::solution;
  charge.subject_id = solution.id;
  charge.subject_number = std::to_string(solution.number);
  charge.payer_id = solution.organization_id;
  charge.amount_cents = *solution.offer_amount;
  charge.currency = solution.currency;
  money::create_charge(db, charge);
}

std::string open_shipments(db::Connection& db, const std::string& solution_id) {
  auto rows = db.query(
      "SELECT number FROM delivery_orders WHERE solution_id = ? AND deleted_at IS NULL "
      "AND status NOT IN ('delivered', 'cancelled') ORDER BY number",
      solution_id);
  std::string numbers;
  while (rows.step()) numbers += (numbers.empty() ? "#" : ", #") + std::to_string(rows.integer(0));
  return numbers;
}

}  // namespace dv::solutions
