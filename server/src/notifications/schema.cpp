#include "notifications/schema.hpp"

namespace dv::notifications {

std::vector<db::Migration> migrations() {
  return {{"notifications.1", R"sql(
    -- AUTOINCREMENT: ids never go back, even after deletions, so clients
    -- can tell new notifications by a larger id.
    CREATE TABLE notifications (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      user_id TEXT NOT NULL REFERENCES users(id),
      title_ar TEXT NOT NULL,
      title_en TEXT NOT NULL,
      body_ar TEXT NOT NULL DEFAULT '',
      body_en TEXT NOT NULL DEFAULT '',
      link TEXT NOT NULL,
      read_at INTEGER,
      created_at INTEGER NOT NULL
    );
    CREATE INDEX notifications_of_user ON notifications (user_id, id);
    CREATE INDEX notifications_unread ON notifications (user_id) WHERE read_at IS NULL;
  )sql"}};
}

}  // namespace dv::notifications
