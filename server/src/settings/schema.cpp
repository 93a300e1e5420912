#include "settings/schema.hpp"

namespace dv::settings {

std::vector<db::Migration> migrations() {
  // Every general setting has a stored value from the start, the one the
  // areas that read it fall back on, so the settings form opens filled and
  // saving it never sends an empty limit.
  return {{"settings.1", R"sql(
    INSERT OR IGNORE INTO settings (key, value) VALUES
      ('unpaid_hours', '24'), ('driver_max_active', '3'), ('no_driver_alert_hours', '2');
  )sql"}};
}

}  // namespace dv::settings
