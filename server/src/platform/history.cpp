/*
 * Reads and appends status entries in whichever history table the caller describes. Table and
 * column names are joined into the SQL as text because they cannot be bound as parameters, while
 * the values are bound.
 */
#include "platform/history.hpp"

#include "auth/secrets.hpp"

namespace dv::platform {

using Json = nlohmann::json;

Json history_entries(db::Connection& db, const HistoryTable& history, const std::string& subject_id) {
  auto rows =
      db.query("SELECT strftime('%Y-%m-%dT%H:%M:%SZ', at, 'unixepoch'), status, reason FROM " +
                   std::string(history.table) + " WHERE " + std::string(history.subject_column) + " = ? ORDER BY id",
               subject_id);
  Json entries = Json::array();
  while (rows.step()) {
    Json entry = {{"at", rows.text(0)}, {"status", rows.text(1)}};
    // A null reason leaves the member out; an empty string would still appear.
    if (!rows.is_null(2)) entry["reason"] = rows.text(2);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void add_history(db::Connection& db, const HistoryTable& history, const std::string& subject_id,
                 std::string_view status, const std::optional<std::string>& reason,
                 const std::optional<std::string>& actor_id) {
  db.run("INSERT INTO " + std::string(history.table) + " (" + std::string(history.subject_column) +
             ", at, status, reason, actor_id) VALUES (?, ?, ?, ?, ?)",
         subject_id, auth::unix_now(), status, reason, actor_id);
}

}  // namespace dv::platform
