#pragma once
// What other areas read and set of an account beyond auth::User: the
// organization's name and a driver's profile.
#include <optional>
#include <string>

#include "db/database.hpp"

namespace dv::users {

struct DriverProfile {
  std::string delivery_category;
  std::optional<std::string> state_id;
  std::optional<std::string> licence_file_id;
};

std::optional<DriverProfile> driver_profile(db::Connection& db, const std::string& user_id);
void set_driver_profile(db::Connection& db, const std::string& user_id, const DriverProfile& profile);
void set_organization_name(db::Connection& db, const std::string& user_id, const std::string& name);

}  // namespace dv::users
