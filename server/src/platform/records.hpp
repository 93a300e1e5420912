#pragma once
// Plain records that staff add and edit through a form (bank accounts,
// states, team members, questions...): read, written and audited the same
// way, each described by its table and columns; and the audit's account of
// what a change changed. Table and column names are
// code constants; values travel as bound parameters only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "http/error.hpp"
#include "http/router.hpp"
#include "rules/schema.hpp"

namespace dv::platform {

enum class Column { value, flag };  // flag: stored 0/1, read as true/false

struct RecordTable {
  std::string_view table;
  std::string_view subject_type;   // the audit entry's subject
  std::string_view action_prefix;  // "bank_account" -> bank_account.create, .update, .delete
  std::vector<std::pair<std::string_view, Column>> columns;
};

// {"field": [before, after]} for each member of `after` whose value differs
// from the same member of `before` (missing there: null); empty when nothing
// changed. A record that did not exist before passes null.
nlohmann::json changed_fields(const nlohmann::json& before, const nlohmann::json& after);
// An audit entry of changed_fields(before, after), leaving out the records'
// version; none when nothing changed.
void audit_changes(db::Connection& db, const std::string& actor_id, std::string_view action,
                   std::string_view subject_type, std::string_view subject_id, nlohmann::json before,
                   nlohmann::json after);

// The record as {"id", columns..., "version"}, or none; the table has the
// version column of platform/edit_versions.hpp.
std::optional<nlohmann::json> read_record(db::Connection& db, const RecordTable& table, const std::string& id);

// Every record, in the order given as SQL (a code constant, e.g. "sort, rowid").
nlohmann::json read_records(db::Connection& db, const RecordTable& table, std::string_view order_by);

// The writers run inside the caller's transaction, which holds any checks of
// its own, and audit what they did: a new record with every column as
// [null, value], a change with only the columns that changed.
std::string create_record(db::Connection& db, const RecordTable& table, const nlohmann::json& body,
                          const std::string& actor_id);
// 404 NOT_FOUND when there is no such record, 409 STALE when the body
// carries a version the record has moved on from; gives the changed record.
nlohmann::json update_record(db::Connection& db, const RecordTable& table, const std::string& id,
                             const nlohmann::json& body, const std::string& actor_id);
// 404 NOT_FOUND when there is no such record; gives the removed record.
nlohmann::json delete_record(db::Connection& db, const RecordTable& table, const std::string& id,
                             const std::string& actor_id);

// What a record needs checked against what is stored, run inside the
// write's transaction before it writes: the checked body, and the record as
// it is when it is being changed.
using StoredChecks = void (*)(db::Connection& db, const nlohmann::json& body,
                              const std::optional<nlohmann::json>& current);
inline void no_stored_checks(db::Connection&, const nlohmann::json&, const std::optional<nlohmann::json>&) {}

// The handler of POST /{collection} (201, the new record) and of
// PUT /{collection}/{id} (the changed record; 404 for an unknown id).
template <const RecordTable& table, const rules::Body& (*body_rules)(), StoredChecks checks = no_stored_checks>
http::Reply save_record(http::Context& ctx) {
  const nlohmann::json body = ctx.valid(body_rules());
  db::Transaction transaction(ctx.db);
  const auto id = ctx.params.find("id");
  std::optional<nlohmann::json> current;
  if (id != ctx.params.end()) {
    current = read_record(ctx.db, table, id->second);
    if (!current) throw http::Error(404, "NOT_FOUND");
  }
  checks(ctx.db, body, current);
  nlohmann::json record = current ? update_record(ctx.db, table, id->second, body, ctx.user().id)
                                  : *read_record(ctx.db, table, create_record(ctx.db, table, body, ctx.user().id));
  transaction.commit();
  return http::data(std::move(record), current ? 200 : 201);
}

// The handler of DELETE /{collection}/{id}: 204, or 404 for an unknown id.
template <const RecordTable& table>
http::Reply remove_record(http::Context& ctx) {
  db::Transaction transaction(ctx.db);
  delete_record(ctx.db, table, ctx.param("id"), ctx.user().id);
  transaction.commit();
  return http::no_content();
}

}  // namespace dv::platform
