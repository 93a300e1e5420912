/*
 * Defines the audit log's table and appends entries to it. An entry is a single insert on the
 * caller's connection, so it is kept or rolled back together with the action it describes.
 */
#include "platform/audit.hpp"

#include "auth/secrets.hpp"

namespace dv::platform {

std::vector<db::Migration> audit_migrations() {
  return {{"audit.1", R"sql(
    CREATE TABLE audit_log (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      at INTEGER NOT NULL,
      actor_id TEXT NOT NULL REFERENCES users(id),
      action TEXT NOT NULL,
      subject_type TEXT NOT NULL,
      subject_id TEXT NOT NULL,
      changes TEXT
    );
    CREATE INDEX audit_log_subject ON audit_log (subject_type, subject_id);
  )sql"},
          // The log newest first.
          {"audit.2", "CREATE INDEX audit_log_newest ON audit_log (at);"}};
}

void audit(db::Connection& db, const std::string& actor_id, std::string_view action, std::string_view subject_type,
           std::string_view subject_id, const nlohmann::json& changes) {
  // A JSON null is stored as SQL NULL, while an empty object is stored as the text "{}". The time
  // comes from the real clock, so moving the business clock does not shift entries.
  db.run("INSERT INTO audit_log (at, actor_id, action, subject_type, subject_id, changes) VALUES (?, ?, ?, ?, ?, ?)",
         auth::unix_now(), actor_id, action, subject_type, subject_id,
         changes.is_null() ? std::optional<std::string>() : std::optional<std::string>(changes.dump()));
}

}  // namespace dv::platform
