/*
 * Serves the admins' settings: one reply with the whole set, and separate writes for general
 * values, delivery rates, bank accounts, states and cities. The general values and the rates are
 * changed by handlers written out here, which in one transaction compare the sent version, keep
 * the old values, write, audit the change and read the result back. The other three go through
 * platform::save_record, set up with a table description, a body schema and, for states and
 * cities, a check that runs on the body.
 */
#include "settings/routes.hpp"

#include <map>

#include "db/database.hpp"
#include "delivery/pricing.hpp"
#include "http/error.hpp"
#include "money/charges.hpp"
#include "platform/edit_versions.hpp"
#include "platform/records.hpp"
#include "platform/settings.hpp"
#include "rules/bodies.hpp"
#include "rules/schema.hpp"

namespace dv::settings {
namespace {

using http::Json;
using platform::Column;

// Handed to save_record as a template argument, so this must stay an object with static storage; a
// local variable wouldn't compile there. The same description drives the reading in show.
const platform::RecordTable bank_accounts{"bank_accounts",
                                          "bank_account",
                                          "bank_account",
                                          {{"bank_name", Column::value},
                                           {"account_name", Column::value},
                                           {"account_number", Column::value},
                                           {"currency", Column::value},
                                           {"active", Column::flag}}};

const platform::RecordTable states{
    "states", "state", "state", {{"name_ar", Column::value}, {"name_en", Column::value}, {"active", Column::flag}}};

const platform::RecordTable cities{"cities",
                                   "city",
                                   "city",
                                   {{"state_id", Column::value},
                                    {"name_ar", Column::value},
                                    {"name_en", Column::value},
                                    {"lat", Column::value},
                                    {"lng", Column::value},
                                    {"active", Column::flag}}};

// The general values, each as stored (null when never set), and the version
// they share (settings/schema.cpp).
Json general_values(db::Connection& db) {
  // The keys come from the body schema, so a setting added there appears here too. One named
  // "version" would be overwritten below.
  Json values = Json::object();
  for (const auto& field : rules::bodies::settings().fields())
    values[field.name] = platform::setting(db, field.name).value_or(nullptr);
  // The migration puts in the single row this table can hold, so the result of step() isn't looked
  // at.
  auto version = db.query("SELECT version FROM settings_version");
  version.step();
  values["version"] = version.integer(0);
  return values;
}

// Every state, inactive ones too, each with all its cities.
Json states_with_cities(db::Connection& db) {
  Json list = platform::read_records(db, states, "rowid");
  std::map<std::string, std::size_t> position;
  // Maps each state id to its index in the list, so the cities can be handed out in one pass
  // instead of one query per state. The empty array makes a state without cities answer with []
  // rather than no key.
  for (std::size_t i = 0; i < list.size(); ++i) {
    position[list[i]["id"]] = i;
    list[i]["cities"] = Json::array();
  }
  for (Json& city : platform::read_records(db, cities, "rowid")) {
    // A city whose state isn't in the list is left out of the reply.
    auto state = position.find(city["state_id"]);
    if (state != position.end()) list[state->second]["cities"].push_back(std::move(city));
  }
  return list;
}

http::Reply show(http::Context& ctx) {
  return http::data({{"values", general_values(ctx.db)},
                     {"delivery_categories", delivery::categories_json(ctx.db)},
                     {"bank_accounts", platform::read_records(ctx.db, bank_accounts, "rowid")},
                     {"states", states_with_cities(ctx.db)}});
}

// Only the keys sent; all of them or none.
http::Reply change_general(http::Context& ctx) {
  Json body = ctx.valid(rules::bodies::settings_change());
  db::Transaction transaction(ctx.db);
  // The shared version sits in the row where only is 1, so a change to one setting makes forms
  // opened earlier stale for all of them. Checking inside the transaction ties the check to the
  // writes below.
  platform::refuse_stale(ctx.db, "settings_version", "1", body, "only");
  // Must go before the loop, which would otherwise store "version" as a setting of its own.
  body.erase("version");
  const Json before = general_values(ctx.db);
  for (const auto& [key, value] : body.items()) platform::set_setting(ctx.db, key, value);
  platform::audit_changes(ctx.db, ctx.user().id, "settings.change", "settings", "general", before, body);
  // Read again after the writes, because triggers move the version on with each row written. One
  // save can raise it by more than one, so a client should take the new version from this reply.
  Json values = general_values(ctx.db);
  transaction.commit();
  return http::data(std::move(values));
}

// Searches the full category list, so before and after in change_rates have the same shape as the
// categories in show. Empty when no category has the code.
std::optional<Json> category_json(db::Connection& db, const std::string& code) {
  for (Json& category : delivery::categories_json(db))
    if (category["code"] == code) return std::move(category);
  return std::nullopt;
}

// Null and 0 differ: null gives no rate at all, 0 gives a rate of zero cents.
std::optional<std::int64_t> cents_or_none(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return money::to_cents(value.get<double>());
}

// Money rates are kept to the cent; null leaves that part out of the price.
http::Reply change_rates(http::Context& ctx) {
  const std::string& code = ctx.param("code");
  db::Transaction transaction(ctx.db);
  // Read before set_rates, as the audit needs the old rates, and before the body is validated, so
  // an unknown code answers 404 whatever was sent.
  const auto before = category_json(ctx.db, code);
  if (!before) throw http::Error(404, "NOT_FOUND");
  const Json body = ctx.valid(rules::bodies::delivery_rates());
  platform::refuse_stale(ctx.db, "delivery_categories", code, body, "code");
  const Json& weight = body.at("max_weight_kg");
  delivery::set_rates(
      ctx.db, code,
      {cents_or_none(body.at("base_fee")), cents_or_none(body.at("per_km")), cents_or_none(body.at("per_kg")),
       weight.is_null() ? std::nullopt : std::optional<double>(weight.get<double>())});
  // The dereference relies on the category found above still being there after set_rates.
  Json after = *category_json(ctx.db, code);
  platform::audit_changes(ctx.db, ctx.user().id, "settings.rates", "delivery_category", code, *before, after);
  transaction.commit();
  return http::data(std::move(after));
}

// A name may not repeat among its siblings (states, or the cities of one
// state), in either language; English names compare without case.
void refuse_taken_names(db::Connection& db, std::string_view table, std::string_view parent_column,
                        const std::optional<std::string>& parent, const Json& body,
                        const std::optional<std::string>& id) {
  http::Error error(422, "VALIDATION");
  // Without a parent column the condition still mentions ?3, so the same three values can be bound
  // either way; a null parent makes it true for the whole table.
  const std::string siblings = parent_column.empty() ? "?3 IS NULL" : std::string(parent_column) + " = ?3";
  for (const char* field : {"name_ar", "name_en"}) {
    const std::string compare = std::string(field) == "name_en" ? "lower(name_en) = lower(?1)" : "name_ar = ?1";
    // IS NOT also works with null: on a create ?2 is null and the existing rows are compared,
    // where <> would match none. On an edit it skips the record itself, so saving an unchanged
    // name is no clash. Table and column names are joined in as text, so pass only literals.
    auto clash =
        db.query("SELECT 1 FROM " + std::string(table) + " WHERE " + compare + " AND id IS NOT ?2 AND " + siblings,
                 body.at(field).get<std::string>(), id, parent);
    // Collected rather than thrown at once, so one answer can mark both names.
    if (clash.step()) error.fields.emplace(field, "taken");
  }
  if (!error.fields.empty()) throw error;
}

// No current record means a create, which has no id to leave out of the name check.
std::optional<std::string> id_of(const std::optional<Json>& current) {
  return current ? std::optional<std::string>(current->at("id").get<std::string>()) : std::nullopt;
}

void state_checks(db::Connection& db, const Json& body, const std::optional<Json>& current) {
  refuse_taken_names(db, "states", "", std::nullopt, body, id_of(current));
}

// Names are compared within the state in the body, so a city moved to another state is checked
// against its new siblings.
void city_checks(db::Connection& db, const Json& body, const std::optional<Json>& current) {
  const std::string state_id = body.at("state_id");
  if (!platform::read_record(db, states, state_id)) http::refuse_field("state_id", "invalid_value");
  refuse_taken_names(db, "cities", "state_id", state_id, body, id_of(current));
}

}  // namespace

void register_routes(http::Router& router) {
  router.get("/settings", http::access::admin, show);
  router.put("/settings", http::access::admin, change_general);
  router.put("/settings/delivery-categories/{code}", http::access::admin, change_rates);
  // POST and PUT share one handler per table; only the PUT paths carry an id. Bank accounts pass
  // no extra check.
  const auto save_bank_account = platform::save_record<bank_accounts, rules::bodies::bank_account>;
  const auto save_state = platform::save_record<states, rules::bodies::state, state_checks>;
  const auto save_city = platform::save_record<cities, rules::bodies::city, city_checks>;
  router.post("/settings/bank-accounts", http::access::admin, save_bank_account);
  router.put("/settings/bank-accounts/{id}", http::access::admin, save_bank_account);
  router.post("/settings/states", http::access::admin, save_state);
  router.put("/settings/states/{id}", http::access::admin, save_state);
  router.post("/settings/cities", http::access::admin, save_city);
  router.put("/settings/cities/{id}", http::access::admin, save_city);
}

}  // namespace dv::settings
