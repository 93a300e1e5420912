#include "settings/schema.hpp"

namespace dv::settings {

std::vector<db::Migration> migrations() {
  // Every general setting has a stored value from the start, the one the
  // areas that read it fall back on, so the settings form opens filled and
  // saving it never sends an empty limit.
  return {{"settings.1", R"sql(
    INSERT OR IGNORE INTO settings (key, value) VALUES
      ('unpaid_hours', '24'), ('driver_max_active', '3'), ('no_driver_alert_hours', '2');
  )sql"},
          // The general settings are edited as one form, so they share one
          // version, moved on by every write of any of them.
          {"settings.2", R"sql(
    CREATE TABLE settings_version (only INTEGER PRIMARY KEY CHECK (only = 1), version INTEGER NOT NULL);
    INSERT INTO settings_version (only, version) VALUES (1, 1);
    CREATE TRIGGER settings_added AFTER INSERT ON settings BEGIN UPDATE settings_version SET version = version + 1; END;
    CREATE TRIGGER settings_changed AFTER UPDATE ON settings BEGIN UPDATE settings_version SET version = version + 1; END;
  )sql"}};
}

}  // namespace dv::settings
