#include "users/profiles.hpp"

namespace dv::users {

std::optional<DriverProfile> driver_profile(db::Connection& db, const std::string& user_id) {
  auto row =
      db.query("SELECT delivery_category, state_id, licence_file_id FROM driver_profiles WHERE user_id = ?", user_id);
  if (!row.step()) return std::nullopt;
  return DriverProfile{row.text(0), row.optional_text(1), row.optional_text(2)};
}

void set_driver_profile(db::Connection& db, const std::string& user_id, const DriverProfile& profile) {
  // When user_id already has a row, the insert becomes an update that replaces all three columns
  // with the new values; nothing is merged with what was stored.
  db.run(
      "INSERT INTO driver_profiles (user_id, delivery_category, state_id, licence_file_id) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (user_id) DO UPDATE SET delivery_category = excluded.delivery_category, "
      "state_id = excluded.state_id, licence_file_id = excluded.licence_file_id",
      user_id, profile.delivery_category, profile.state_id, profile.licence_file_id);
}

void set_organization_name(db::Connection& db, const std::string& user_id, const std::string& name) {
  // An id that matches no user changes no row.
  db.run("UPDATE users SET organization_name = ? WHERE id = ?", name, user_id);
}

}  // namespace dv::users
