#include "users/schema.hpp"

#include "platform/edit_versions.hpp"

namespace dv::users {

std::vector<db::Migration> migrations() {
  return {{"users.1", R"sql(
    ALTER TABLE users ADD COLUMN organization_name TEXT;
    -- What a driver serves: one delivery category, from one state.
    CREATE TABLE driver_profiles (
      user_id TEXT PRIMARY KEY REFERENCES users(id),
      delivery_category TEXT NOT NULL CHECK (delivery_category IN ('motorbike', 'car', 'pickup', 'truck')),
      state_id TEXT REFERENCES states(id),
      licence_file_id TEXT  -- no reference: a file may be forgotten with its account
    );
    CREATE INDEX driver_profiles_category ON driver_profiles (delivery_category);
    CREATE INDEX users_role_status ON users (role, status);
  )sql"},
          // What staff see and decide on: sign-ins and passwords do not make their screen stale.
          {"users.2", platform::version_column_sql("users",
                                                   "name, organization_name, phone, email, role, organization_type, "
                                                   "status, status_reason, deleted_at")},
          // The list newest first, whole and by role or status; the
          // dashboard's accounts by month.
          {"users.3", R"sql(
    CREATE INDEX users_newest ON users (created_at, id) WHERE deleted_at IS NULL;
    CREATE INDEX users_role_newest ON users (role, created_at, id) WHERE deleted_at IS NULL;
    CREATE INDEX users_status_newest ON users (status, created_at, id) WHERE deleted_at IS NULL;
  )sql"}};
}

}  // namespace dv::users
