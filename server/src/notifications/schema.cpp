/*
 * Creates the notifications table, then a per-user table of total and unread counts. The second
 * migration fills the counts from the rows already there and adds triggers that keep them in step
 * with later inserts, deletes and changes of read_at, so writers need not touch them.
 */
#include "notifications/schema.hpp"

namespace dv::notifications {

std::vector<db::Migration> migrations() {
  // In the triggers, IS NULL yields 1 or 0 and is used as a number. Reading a notification takes
  // read_at from null to a time, so unread changes by 0 - 1; replacing one time with another does
  // not fire the trigger. The first notification of a user inserts the counts row, and later ones
  // take the ON CONFLICT branch.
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
  )sql"},
          {"notifications.2", R"sql(
    -- Totals kept by triggers: the list answers them on every poll, and
    -- counting a user's rows each time grows with their whole history.
    CREATE TABLE notification_counts (
      user_id TEXT PRIMARY KEY REFERENCES users(id),
      total INTEGER NOT NULL,
      unread INTEGER NOT NULL
    ) WITHOUT ROWID;
    INSERT INTO notification_counts (user_id, total, unread)
      SELECT user_id, COUNT(*), SUM(read_at IS NULL) FROM notifications GROUP BY user_id;
    DROP INDEX notifications_unread;

    CREATE TRIGGER notification_added AFTER INSERT ON notifications BEGIN
      INSERT INTO notification_counts (user_id, total, unread) VALUES (NEW.user_id, 1, NEW.read_at IS NULL)
        ON CONFLICT (user_id) DO UPDATE SET total = total + 1, unread = unread + (NEW.read_at IS NULL);
    END;
    CREATE TRIGGER notification_read AFTER UPDATE OF read_at ON notifications
      WHEN (OLD.read_at IS NULL) <> (NEW.read_at IS NULL) BEGIN
      UPDATE notification_counts SET unread = unread + (NEW.read_at IS NULL) - (OLD.read_at IS NULL)
        WHERE user_id = NEW.user_id;
    END;
    CREATE TRIGGER notification_removed AFTER DELETE ON notifications BEGIN
      UPDATE notification_counts SET total = total - 1, unread = unread - (OLD.read_at IS NULL)
        WHERE user_id = OLD.user_id;
    END;
  )sql"}};
}

}  // namespace dv::notifications
