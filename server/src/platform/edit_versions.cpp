/*
 * Guards edits against stale forms with a version number per row. A trigger written by the
 * migration raises it on updates, and the check compares it with the one a form sends back.
 */
#include "platform/edit_versions.hpp"

#include "http/error.hpp"

namespace dv::platform {

std::string version_column_sql(std::string_view table, std::string_view columns) {
  const std::string name(table);
  const std::string of = columns.empty() ? "" : " OF " + std::string(columns);
  // The guard keeps the trigger's own write from counting twice.
  return "ALTER TABLE " + name + " ADD COLUMN version INTEGER NOT NULL DEFAULT 1;\n" + "CREATE TRIGGER " + name +
         "_version AFTER UPDATE" + of + " ON " + name + " WHEN NEW.version = OLD.version BEGIN UPDATE " + name +
         " SET version = OLD.version + 1 WHERE rowid = NEW.rowid; END;\n";
}

void refuse_stale(db::Connection& db, std::string_view table, const std::string& id, const nlohmann::json& body,
                  std::string_view key) {
  const auto sent = body.find("version");
  if (sent == body.end()) return;
  auto row = db.query("SELECT version FROM " + std::string(table) + " WHERE " + std::string(key) + " = ?", id);
  // A row that does not exist passes, so the caller has to answer that case itself. With 4 stored,
  // a body sending 3 is refused.
  if (row.step() && row.integer(0) != sent->get<std::int64_t>()) throw http::Error(409, "STALE");
}

}  // namespace dv::platform
