#pragma once
// Who may do what with a booking, in which status (server/docs/rentals.md).
// The handlers refuse with refusal()'s answer and the detail's `actions`
// lists exactly what it allows, so the two cannot disagree.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

namespace dv::rentals {

enum class Action { start, complete, cancel };
inline constexpr Action all_actions[] = {Action::start, Action::complete, Action::cancel};
std::string_view name_of(Action action);

// What of a booking the rules look at.
struct RentalState {
  std::string status;
  std::string organization_id;            // the client
  std::optional<std::string> owner_id;    // the vehicle's owner; none: the company's
  std::int64_t start_at = 0, end_at = 0;  // unix seconds
  bool fleet = false;                     // booked by a fleet contract
  bool first_period_paid = false;         // a fleet booking's: the contract's first period is paid
};

bool is_client(const auth::User& user, const RentalState& rental);
bool is_owner(const auth::User& user, const RentalState& rental);
bool may_see(const auth::User& user, const RentalState& rental);

// Nothing when the user may take the action now (`now`: the business
// clock); call only for a booking the user may see (others are not found).
std::optional<platform::Refusal> refusal(const auth::User& user, const RentalState& rental, Action action,
                                         std::int64_t now);
std::vector<std::string> allowed_actions(const auth::User& user, const RentalState& rental, std::int64_t now);

struct Rental;  // records.hpp

// Bookings for the workflow kit (platform/workflow.hpp); the rules see the
// signed-in user as they are.
struct Flow {
  using Record = Rental;
  using Actor = auth::User;
  using Action = rentals::Action;
  static const Actor& actor_of(http::Context& ctx);
  static std::optional<Rental> find(http::Context& ctx, const Actor& user, const std::string& id);
  static bool may_see(const Actor& user, const Rental& rental);
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const Actor& user, const Rental& rental,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const Actor& user, const std::string& id);
};

}  // namespace dv::rentals
