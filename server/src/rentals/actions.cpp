/*
 * Decides who may start, complete or cancel a booking and when. A decision runs in two steps:
 * first whether the user could ever take the action on this booking, then whether its status and
 * the time allow it, with extra conditions for fleet contracts. The same decision fills the list
 * of allowed actions and answers the workflow kit through Flow. Nothing here changes a booking,
 * and the time is passed into the rules, so they give the same answer for the same input.
 */
#include "rentals/actions.hpp"

#include "rentals/records.hpp"

namespace dv::rentals {

using platform::Refusal;

namespace {

constexpr Refusal forbidden{403, "FORBIDDEN"};
constexpr Refusal wrong_state{409, "RENTAL_STATE"};
constexpr Refusal not_started{409, "RENTAL_NOT_STARTED"};
constexpr Refusal unpaid{409, "RENTAL_UNPAID"};
constexpr Refusal not_ended{409, "RENTAL_NOT_ENDED"};

// Looks at role and relation alone, not at status or time, so a no here holds for the booking's
// whole life.
bool may_ever(const auth::User& user, const RentalState& rental, Action action) {
  const bool staff = auth::is_staff(user);
  switch (action) {
    case Action::start:
    case Action::complete: return staff || is_owner(user, rental);
    case Action::cancel:
      // A fleet contract's bookings end with the contract, which staff handle.
      return staff || (is_client(user, rental) && !rental.fleet);
  }
  return false;
}

// A fleet contract pays ahead period by period and runs on fixed days: its
// vehicle is handed over from the first day once the first period is paid,
// and returned once the contract has ended.
std::optional<Refusal> contract_rule(const RentalState& rental, Action action, std::int64_t now) {
  // Ordinary bookings have no further conditions.
  if (!rental.fleet) return std::nullopt;
  if (action == Action::start) {
    // The date is tested before the payment, so an early start of an unpaid contract is refused as
    // not started. At exactly start_at the start is allowed.
    if (now < rental.start_at) return not_started;
    if (!rental.first_period_paid) return unpaid;
  }
  if (action == Action::complete && now < rental.end_at) return not_ended;
  return std::nullopt;
}

std::optional<Refusal> status_rule(const auth::User& user, const RentalState& rental, Action action, std::int64_t now) {
  const std::string_view status = rental.status;
  switch (action) {
    case Action::start: return status == "confirmed" ? contract_rule(rental, action, now) : wrong_state;
    case Action::complete: return status == "active" ? contract_rule(rental, action, now) : wrong_state;
    case Action::cancel:
      if (status == "requested") return std::nullopt;
      // Active, completed and cancelled bookings all end here, for staff as well.
      if (status != "confirmed") return wrong_state;
      // A client gives a paid booking back only before it starts.
      return auth::is_staff(user) || now < rental.start_at ? std::nullopt : std::optional(wrong_state);
  }
  return wrong_state;
}

}  // namespace

std::string_view name_of(Action action) {
  switch (action) {
    case Action::start: return "start";
    case Action::complete: return "complete";
    case Action::cancel: return "cancel";
  }
  return "";
}

bool is_client(const auth::User& user, const RentalState& rental) {
  return user.role == "organization" && rental.organization_id == user.id;
}

bool is_owner(const auth::User& user, const RentalState& rental) {
  // A vehicle of the company's own has no owner id, and an empty optional equals no user id, so
  // nobody counts as its owner.
  return (user.role == "organization" || user.role == "vehicle_partner") && rental.owner_id == user.id;
}

bool may_see(const auth::User& user, const RentalState& rental) {
  return auth::is_staff(user) || is_client(user, rental) || is_owner(user, rental);
}

std::optional<Refusal> refusal(const auth::User& user, const RentalState& rental, Action action, std::int64_t now) {
  // The order matters: a user without the right gets 403 whatever the status, and 409 is kept for
  // those who could act at another time.
  if (!may_ever(user, rental, action)) return forbidden;
  return status_rule(user, rental, action, now);
}

std::vector<std::string> allowed_actions(const auth::User& user, const RentalState& rental, std::int64_t now) {
  std::vector<std::string> names;
  for (Action action : all_actions)
    if (!refusal(user, rental, action, now)) names.emplace_back(name_of(action));
  return names;
}

const auth::User& Flow::actor_of(http::Context& ctx) { return ctx.user(); }

std::optional<Rental> Flow::find(http::Context& ctx, const Actor&, const std::string& id) {
  return find_rental(ctx.db, id);
}

bool Flow::may_see(const Actor& user, const Rental& rental) { return rentals::may_see(user, rental); }

std::optional<Refusal> Flow::refusal(http::Context& ctx, const Actor& user, const Rental& rental, Action action) {
  return rentals::refusal(user, rental, action, ctx.config.clock->now());
}

nlohmann::json Flow::answer(http::Context& ctx, const Actor&, const std::string& id) { return detail_json(ctx, id); }

}  // namespace dv::rentals
