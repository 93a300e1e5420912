// Raising a quote request (server/docs/procurement.md).
#include "procurement/requests.hpp"

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "http/context.hpp"
#include "money/charges.hpp"
#include "platform/audit.hpp"
#include "procurement/notices.hpp"
#include "procurement/records.hpp"

namespace dv::procurement {

using http::Json;

// Both refusals come before the request row is inserted, and the row goes in before its items
// because quote_items refers to it. The answer is built from the values just written, not read
// back.
nlohmann::json create_request(db::Connection& db, const auth::User& user, const nlohmann::json& body,
                              const std::optional<std::string>& organization_id,
                              const std::optional<std::string>& solution_id) {
  const Actor actor = actor_of(user);
  const bool staff = actor.kind == Actor::Kind::staff;
  const auto needed_by = http::text_member(body, "needed_by");
  // Dates are compared as text, which follows calendar order for year-month-day strings. The test
  // is strict, so a request needed today passes and yesterday's date is refused.
  if (needed_by && *needed_by < auth::khartoum_today()) http::refuse_field("needed_by", "past");
  const std::string city_id = body.at("delivery_city_id");
  if (!db.query("SELECT 1 FROM cities WHERE id = ? AND active = 1", city_id).step())
    http::refuse_field("delivery_city_id", "invalid_value");
  const std::int64_t number = db::next_number(db, "quote_requests", 1001);
  const std::string id = db::new_id();
  const auto now = auth::unix_now();
  db.run(
      "INSERT INTO quote_requests (id, number, status, organization_id, solution_id, delivery_city_id, needed_by, "
      "notes, created_by, created_at, updated_at) VALUES (?, ?, 'submitted', ?, ?, ?, ?, ?, ?, ?, ?)",
      id, number, organization_id, solution_id, city_id, needed_by, http::text_member(body, "notes"), user.id, now,
      now);
  int position = 0;
  // Positions start at 1 and follow the order of the body. Quantities go through to_cents too,
  // since they are stored in hundredths: 2.5 kg becomes 250.
  for (const Json& item : body.at("items"))
    db.run("INSERT INTO quote_items (id, request_id, position, name, quantity, unit) VALUES (?, ?, ?, ?, ?, ?)",
           db::new_id(), id, ++position, item.at("name").get<std::string>(),
           money::to_cents(item.at("quantity").get<double>()), item.at("unit").get<std::string>());
  // A client's own request writes no audit entry here; staff's does, with the number of items and
  // not their contents.
  if (staff) {
    Json changes = {{"organization_id", optional_json(organization_id)}, {"items", body.at("items").size()}};
    if (solution_id) changes["solution_id"] = *solution_id;
    platform::audit(db, user.id, "quote.create", subject_type, id, changes);
  }
  // The status here has to match the literal in the INSERT above, since nothing reloads the row.
  Request made;
  made.id = id;
  made.number = number;
  made.status = "submitted";
  made.organization_id = organization_id;
  made.solution_id = solution_id;
  tell_raised(db, made, staff);
  return detail_json(db, actor, made);
}

}  // namespace dv::procurement
