/*
 * Reads and writes simple records generically, from a table description that lists their columns.
 * SQLite builds each record as JSON on reading and takes a write's values out of one JSON
 * parameter, so no value is converted by hand in between. Each write also records in the audit log
 * what changed. A write takes several statements and opens no transaction, so the caller has to
 * hold one around it.
 */
#include "platform/records.hpp"

#include "db/ids.hpp"
#include "http/error.hpp"
#include "platform/audit.hpp"
#include "platform/edit_versions.hpp"

namespace dv::platform {
namespace {

using Json = nlohmann::json;

// Flags go through json() so that they come out as JSON true or false instead of 1 or 0. A text
// column `name` and a flag `active` give json_object('id', id, 'name', name, 'active', json(CASE
// ...), 'version', version).
std::string select_sql(const RecordTable& table) {
  std::string sql = "SELECT json_object('id', id";
  for (const auto& [name, kind] : table.columns) {
    sql += ", '" + std::string(name) + "', ";
    sql += kind == Column::flag ? "json(CASE WHEN " + std::string(name) + " THEN 'true' ELSE 'false' END)"
                                : std::string(name);
  }
  return sql + ", 'version', version) FROM " + std::string(table.table);
}

// The value of a body member as the column takes it; ?2 is the body.
std::string value_of(std::string_view name) { return "json_extract(?2, '$." + std::string(name) + "')"; }

std::string action(const RecordTable& table, std::string_view verb) {
  return std::string(table.action_prefix) + "." + std::string(verb);
}

// What the audit keeps of a record: its fields, not its id or version.
Json audited(Json record) {
  record.erase("id");
  record.erase("version");
  return record;
}

// Only the record's columns: a body may carry members a record keeps elsewhere.
Json columns_of(const RecordTable& table, const Json& body) {
  Json picked = Json::object();
  for (const auto& [name, kind] : table.columns) {
    const auto member = body.find(std::string(name));
    if (member != body.end()) picked[std::string(name)] = *member;
  }
  return picked;
}

}  // namespace

// Gives {"field": [before, after]} for fields that differ: {a: 1, b: 2} against {a: 1, b: 3} gives
// {"b": [2, 3]}. A `before` that is not an object counts as null throughout, and a field found
// only in `before` is not reported.
Json changed_fields(const Json& before, const Json& after) {
  Json changes = Json::object();
  for (const auto& [field, value] : after.items()) {
    const Json old = before.is_object() && before.contains(field) ? before.at(field) : Json(nullptr);
    if (old != value) changes[field] = {old, value};
  }
  return changes;
}

void audit_changes(db::Connection& db, const std::string& actor_id, std::string_view action,
                   std::string_view subject_type, std::string_view subject_id, Json before, Json after) {
  // A record's version is bookkeeping, not a change anyone made.
  for (Json* record : {&before, &after})
    if (record->is_object()) record->erase("version");
  const Json changes = changed_fields(before, after);
  // A save that changed nothing leaves no entry.
  if (!changes.empty()) audit(db, actor_id, action, subject_type, subject_id, changes);
}

std::optional<Json> read_record(db::Connection& db, const RecordTable& table, const std::string& id) {
  auto row = db.query(select_sql(table) + " WHERE id = ?", id);
  if (!row.step()) return std::nullopt;
  return Json::parse(row.text(0));
}

// `order_by` becomes part of the SQL as it stands, so it has to come from code, never from a
// request.
Json read_records(db::Connection& db, const RecordTable& table, std::string_view order_by) {
  auto rows = db.query(select_sql(table) + " ORDER BY " + std::string(order_by));
  Json list = Json::array();
  while (rows.step()) list.push_back(Json::parse(rows.text(0)));
  return list;
}

std::string create_record(db::Connection& db, const RecordTable& table, const Json& body, const std::string& actor_id) {
  // ?1 is the id and ?2 the picked columns as one JSON text. Both lists grow together so that
  // names and values stay paired.
  std::string names = "id";
  std::string values = "?1";
  const Json record = columns_of(table, body);
  for (const auto& [name, kind] : table.columns) {
    if (!record.contains(std::string(name))) continue;  // the column's own default
    names += ", " + std::string(name);
    values += ", " + value_of(name);
  }
  const std::string id = db::new_id();
  db.run("INSERT INTO " + std::string(table.table) + " (" + names + ") VALUES (" + values + ")", id, record.dump());
  // Read back from the table, so the entry also shows defaults the body did not give. Fields that
  // are null are left out, as they equal the missing `before`.
  audit(db, actor_id, action(table, "create"), table.subject_type, id,
        changed_fields(nullptr, audited(*read_record(db, table, id))));
  return id;
}

Json update_record(db::Connection& db, const RecordTable& table, const std::string& id, const Json& body,
                   const std::string& actor_id) {
  const auto before = read_record(db, table, id);
  if (!before) throw http::Error(404, "NOT_FOUND");
  // Checked after the 404, since a missing row would pass it, and before the write, which may move
  // the version on.
  refuse_stale(db, table.table, id, body);
  const Json record = columns_of(table, body);
  std::string assignments;
  for (const auto& [name, kind] : table.columns) {
    // A member left out keeps its stored value; one sent as null is present, so it sets the column
    // to NULL.
    if (!record.contains(std::string(name))) continue;
    if (!assignments.empty()) assignments += ", ";
    assignments += std::string(name) + " = " + value_of(name);
  }
  // A body with none of the columns would make an UPDATE with an empty SET, which is not valid
  // SQL. It is skipped and the record comes back as stored.
  if (!assignments.empty())
    db.run("UPDATE " + std::string(table.table) + " SET " + assignments + " WHERE id = ?1", id, record.dump());
  // Read again so that the caller gets the version as it stands after the write, ready for the
  // next save.
  Json after = *read_record(db, table, id);
  audit_changes(db, actor_id, action(table, "update"), table.subject_type, id, audited(*before), audited(after));
  return after;
}

Json delete_record(db::Connection& db, const RecordTable& table, const std::string& id, const std::string& actor_id) {
  // Read before the delete, because both the audit entry and the returned record need the old
  // values.
  const auto before = read_record(db, table, id);
  if (!before) throw http::Error(404, "NOT_FOUND");
  db.run("DELETE FROM " + std::string(table.table) + " WHERE id = ?", id);
  Json changes = Json::object();
  const Json removed = audited(*before);
  // Each field is kept as [value, null], including those that were already null, so the entry
  // holds the whole removed record.
  for (const auto& [name, value] : removed.items()) changes[name] = {value, nullptr};
  audit(db, actor_id, action(table, "delete"), table.subject_type, id, changes);
  return *before;
}

}  // namespace dv::platform
