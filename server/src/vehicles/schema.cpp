#include "vehicles/schema.hpp"

#include "platform/edit_versions.hpp"

namespace dv::vehicles {

std::vector<db::Migration> migrations() {
  // No owner: the platform's own company. The plate is stored normalised, so
  // UNIQUE compares what people mean. Money in whole cents; times unix seconds.
  return {{"vehicles.1", R"sql(
    CREATE TABLE vehicles (
      id TEXT PRIMARY KEY,
      owner_id TEXT REFERENCES users(id),
      type TEXT NOT NULL,
      plate TEXT NOT NULL UNIQUE,
      city_id TEXT NOT NULL REFERENCES cities(id),
      year INTEGER,
      driver_available INTEGER NOT NULL DEFAULT 0,
      approval TEXT NOT NULL DEFAULT 'under_review' CHECK (approval IN ('under_review', 'approved', 'rejected')),
      service_status TEXT NOT NULL DEFAULT 'listed' CHECK (service_status IN ('listed', 'paused')),
      rejection_reason TEXT,
      photo_file_id TEXT NOT NULL,    -- no reference: a file may be forgotten with its uploader's account
      licence_file_id TEXT NOT NULL,
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX vehicles_owner ON vehicles (owner_id, created_at);
    CREATE INDEX vehicles_approval ON vehicles (approval, created_at);

    CREATE TABLE vehicle_prices (
      vehicle_id TEXT NOT NULL REFERENCES vehicles(id),
      unit TEXT NOT NULL CHECK (unit IN ('hour', 'day', 'month')),
      price INTEGER NOT NULL,
      driver_price INTEGER,  -- NULL: no driver for this unit
      PRIMARY KEY (vehicle_id, unit)
    );
  )sql"},
          {"vehicles.2", platform::version_column_sql("vehicles")},
          // The list's order is newest first, then by id upwards: the id in
          // the index, in that direction, spares sorting the page's rows.
          {"vehicles.3", R"sql(
    DROP INDEX vehicles_owner;
    DROP INDEX vehicles_approval;
    CREATE INDEX vehicles_owner ON vehicles (owner_id, created_at DESC, id);
    CREATE INDEX vehicles_approval ON vehicles (approval, created_at DESC, id);
    CREATE INDEX vehicles_newest ON vehicles (created_at DESC, id);
  )sql"}};
}

}  // namespace dv::vehicles
