/*
 * Defines the states and their cities, the places that addresses and deliveries refer to.
 */
#include "reference/schema.hpp"

#include "platform/edit_versions.hpp"

namespace dv::reference {

// States come before the cities that refer to them. Both are active by default; clearing the flag
// hides a place from pickers while rows that refer to it stay valid.
std::vector<db::Migration> migrations() {
  return {{"reference.1", R"sql(
    CREATE TABLE states (
      id TEXT PRIMARY KEY,
      name_ar TEXT NOT NULL,
      name_en TEXT NOT NULL,
      active INTEGER NOT NULL DEFAULT 1
    );
    CREATE TABLE cities (
      id TEXT PRIMARY KEY,
      state_id TEXT NOT NULL REFERENCES states(id),
      name_ar TEXT NOT NULL,
      name_en TEXT NOT NULL,
      lat REAL NOT NULL,
      lng REAL NOT NULL,
      active INTEGER NOT NULL DEFAULT 1
    );
    CREATE INDEX cities_of_state ON cities (state_id);
  )sql"},
          {"reference.2", platform::version_column_sql("states") + platform::version_column_sql("cities")}};
}

}  // namespace dv::reference
