/*
 * Stores notifications one row per user and looks up the staff accounts that a caller may want to
 * notify.
 */
#include "notifications/notify.hpp"

#include "auth/secrets.hpp"

namespace dv::notifications {

std::int64_t notify(db::Connection& db, const std::string& user_id, const Message& message,
                    std::optional<std::int64_t> at) {
  // read_at is left out, so a new notification starts unread.
  db.run(
      "INSERT INTO notifications (user_id, title_ar, title_en, body_ar, body_en, link, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      user_id, message.title_ar, message.title_en, message.body_ar, message.body_en, message.link,
      at.value_or(auth::unix_now()));
  // The counting trigger does not disturb this: SQLite restores the rowid when a trigger ends.
  return db.last_insert_rowid();
}

std::vector<std::string> active_staff(db::Connection& db) {
  std::vector<std::string> ids;
  auto rows =
      db.query("SELECT id FROM users WHERE role IN ('admin', 'employee') AND status = 'active' AND deleted_at IS NULL");
  while (rows.step()) ids.push_back(rows.text(0));
  return ids;
}

}  // namespace dv::notifications
