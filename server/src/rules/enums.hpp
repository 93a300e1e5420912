#pragma once
// The platform's fixed value lists, each in the order every select and
// filter shows it, and the two small tables derived from them.
#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace dv::rules::enums {

using List = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 6> roles{"admin",           "employee", "organization",
                                                       "vehicle_partner", "driver",   "supplier"};
// The roles staff may give an account they create.
inline constexpr std::array<std::string_view, 4> created_roles{"admin", "employee", "organization", "vehicle_partner"};
inline constexpr std::array<std::string_view, 2> staff_roles{"admin", "employee"};

inline constexpr std::array<std::string_view, 4> account_states{"pending", "active", "suspended", "rejected"};

inline constexpr std::array<std::string_view, 2> organization_types{"company", "organization"};

inline constexpr std::array<std::string_view, 4> delivery_categories{"motorbike", "car", "pickup", "truck"};

inline constexpr std::array<std::string_view, 8> supplier_categories{
    "food_supplies",     "agricultural_inputs_equipment", "veterinary_pharmacy",  "building_materials_equipment",
    "fishing_equipment", "pharmacy_medical_equipment",    "therapeutic_services", "it_services"};

inline constexpr std::array<std::string_view, 6> service_slugs{"cargo-delivery",  "vehicle-rental",  "vehicle-partner",
                                                               "corporate-fleet", "procurement-hub", "end-to-end"};

inline constexpr std::array<std::string_view, 3> content_kinds{"container", "package", "carton"};

inline constexpr std::array<std::string_view, 7> delivery_order_statuses{
    "pending_payment", "available", "taken", "processing", "shipped", "delivered", "cancelled"};

inline constexpr std::array<std::string_view, 5> listing_vehicle_types{"salon", "truck", "medium_truck", "mini_bus",
                                                                       "hilux_4x4"};

inline constexpr std::array<std::string_view, 3> rental_units{"hour", "day", "month"};
// The units a fleet offer may be priced in.
inline constexpr std::array<std::string_view, 2> fleet_offer_units{"day", "month"};

inline constexpr std::array<std::string_view, 5> rental_statuses{"requested", "confirmed", "active", "completed",
                                                                 "cancelled"};

inline constexpr std::array<std::string_view, 3> vehicle_approval_states{"under_review", "approved", "rejected"};

inline constexpr std::array<std::string_view, 5> fleet_vehicle_types{"suv_4x4", "pickup", "minibus", "light_truck",
                                                                     "other"};

inline constexpr std::array<std::string_view, 6> fleet_request_statuses{"pending",   "processing", "found",
                                                                        "not_found", "approved",   "rejected"};

inline constexpr std::array<std::string_view, 2> currencies{"SDG", "USD"};

inline constexpr std::array<std::string_view, 5> procurement_units{"package", "kg", "unit", "bundle", "carton"};

inline constexpr std::array<std::string_view, 4> quote_request_statuses{"submitted", "open", "awarded", "closed"};

inline constexpr std::array<std::string_view, 8> solution_statuses{
    "submitted", "pricing", "offered", "accepted", "declined", "payment_confirmed", "in_progress", "completed"};

inline constexpr std::array<std::string_view, 4> report_names{"requests", "revenue", "commission", "owed"};

inline constexpr std::array<std::string_view, 2> interface_languages{"ar", "en"};

// The delivery statuses a driver's current delivery can be in, in the
// order a driver's screen looks for it; each has a next status.
inline constexpr std::array<std::string_view, 3> advancing_statuses{"taken", "processing", "shipped"};

// taken -> processing -> shipped -> delivered; any other status has none.
constexpr std::optional<std::string_view> next_status(std::string_view status) {
  if (status == "taken") return "processing";
  if (status == "processing") return "shipped";
  if (status == "shipped") return "delivered";
  return std::nullopt;
}

// The most units of a rental unit one booking may last.
constexpr std::optional<int> longest_booking(std::string_view unit) {
  if (unit == "hour") return 240;
  if (unit == "day") return 365;
  if (unit == "month") return 24;
  return std::nullopt;
}

constexpr bool contains(List list, std::string_view value) {
  for (auto v : list)
    if (v == value) return true;
  return false;
}

}  // namespace dv::rules::enums
