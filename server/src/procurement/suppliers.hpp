#pragma once
// A supplier's profile and its one catalogue: what registration writes and
// what the directory, the quote comparison and the catalogue screens read.
#include <cstdint>
#include <optional>
#include <string>

#include "db/database.hpp"

namespace dv::procurement {

struct SupplierProfile {
  std::string company_name;
  std::string category;  // one of the supplier categories
  std::string state_id;
  std::string city_id;
  std::optional<std::string> address;
  std::optional<std::int64_t> years;
  std::optional<std::string> photo_file_id;  // purpose supplier_photo
};

inline constexpr const char* supplier_photo_purpose = "supplier_photo";
inline constexpr const char* product_image_purpose = "product_image";

// Writes the profile and opens the supplier's catalogue when it has none
// (titled with the company name); gives the catalogue's id.
std::string set_supplier_profile(db::Connection& db, const std::string& user_id, const SupplierProfile& profile);

}  // namespace dv::procurement
