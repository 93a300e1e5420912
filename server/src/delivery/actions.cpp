/*
 * Decides who may see a delivery order and which actions they may take on it. actor_of reads what
 * the rules need to know about the user, including a driver's category, load and limit, so the
 * rules themselves work on plain values without the database. refusal first asks may_ever whether
 * this actor could take the action at all (403), then status_rule whether the order allows it now
 * (409). allowed_actions runs the same check over all_actions, and Flow hands these functions to
 * the workflow kit.
 */
#include "delivery/actions.hpp"

#include <initializer_list>

#include "delivery/records.hpp"
#include "platform/settings.hpp"

namespace dv::delivery {
using platform::Refusal;

namespace {

constexpr Refusal forbidden{403, "FORBIDDEN"};
constexpr Refusal wrong_state{409, "ORDER_STATE"};
constexpr Refusal busy{409, "DRIVER_BUSY"};

bool in(std::string_view status, std::initializer_list<std::string_view> statuses) {
  for (auto one : statuses)
    if (one == status) return true;
  return false;
}

// An empty driver_id never equals a string, so an order without a driver is nobody's own.
bool is_own_driver(const Actor& actor, const OrderState& order) {
  return actor.kind == Actor::Kind::driver && order.driver_id == actor.user->id;
}

// The status rule of each action once the actor may take it at all.
std::optional<Refusal> status_rule(const Actor& actor, const OrderState& order, Action action) {
  const std::string_view status = order.status;
  switch (action) {
    case Action::take:
      // The order's state is tested before the driver's load, so a full driver asking for an order
      // that is already gone gets ORDER_STATE, not DRIVER_BUSY.
      if (status != "available" || order.driver_id) return wrong_state;
      // With a limit of 3, a driver holding 2 orders may take a third, and one holding 3 is
      // refused.
      if (actor.active_deliveries >= actor.max_active) return busy;
      return std::nullopt;
    case Action::assign:
      // No load is checked here: the actor is staff, whose own count stays 0 and says nothing
      // about the driver being chosen.
      if (status != "available" || order.driver_id) return wrong_state;
      return std::nullopt;
    // Advance stops at shipped; the last step to delivered has its own action, deliver, although
    // next_status knows that step too.
    case Action::advance: return in(status, {"taken", "processing"}) ? std::nullopt : std::optional(wrong_state);
    case Action::deliver: return status == "shipped" ? std::nullopt : std::optional(wrong_state);
    case Action::report:
      return in(status, {"taken", "processing", "shipped"}) ? std::nullopt : std::optional(wrong_state);
    case Action::release: return in(status, {"taken", "processing"}) ? std::nullopt : std::optional(wrong_state);
    case Action::cancel:
      // Staff may cancel in every status except the two final ones, so also while the goods are on
      // their way.
      if (actor.kind == Actor::Kind::staff)
        return in(status, {"delivered", "cancelled"}) ? std::optional(wrong_state) : std::nullopt;
      // A client may cancel until the driver starts on the goods.
      return in(status, {"pending_payment", "available", "taken"}) ? std::nullopt : std::optional(wrong_state);
    case Action::remove: return status == "cancelled" ? std::nullopt : std::optional(wrong_state);
  }
  return wrong_state;
}

bool may_ever(const Actor& actor, const OrderState& order, Action action) {
  const bool staff = actor.kind == Actor::Kind::staff;
  switch (action) {
    case Action::take:
      // A driver who already holds the order fails here and gets 403 rather than a status error.
      // An actor without a category matches no order.
      return actor.kind == Actor::Kind::driver && !is_own_driver(actor, order) && actor.category == order.category;
    case Action::assign:
    case Action::release:
    case Action::remove: return staff;
    case Action::advance:
    case Action::deliver: return staff || is_own_driver(actor, order);
    case Action::report: return is_own_driver(actor, order);
    case Action::cancel:
      return staff || (actor.kind == Actor::Kind::organization && order.organization_id == actor.user->id);
  }
  return false;
}

}  // namespace

std::string_view name_of(Action action) {
  switch (action) {
    case Action::take: return "take";
    case Action::assign: return "assign";
    case Action::advance: return "advance";
    case Action::deliver: return "deliver";
    case Action::report: return "report";
    case Action::release: return "release";
    case Action::cancel: return "cancel";
    // The outside name differs from the enumerator here.
    case Action::remove: return "delete";
  }
  return "";
}

// A missing setting, or one that is not a JSON integer such as 2.5 or "5", gives 3.
int max_active_deliveries(db::Connection& db) {
  const auto value = platform::setting(db, "driver_max_active");
  return value && value->is_number_integer() ? value->get<int>() : 3;
}

// The sum over no rows is NULL, which COALESCE turns into 0. An aggregate without GROUP BY gives
// one row even then, so the result of step needs no check.
int active_deliveries(db::Connection& db, const std::string& driver_id) {
  auto row = db.query(
      "SELECT COALESCE(sum(n), 0) FROM delivery_driver_tallies "
      "WHERE driver_id = ? AND status IN ('taken', 'processing', 'shipped')",
      driver_id);
  row.step();
  return static_cast<int>(row.integer(0));
}

Actor actor_of(db::Connection& db, const auth::User& user) {
  Actor actor;
  // Only the address is kept, so the user must outlive the Actor.
  actor.user = &user;
  if (auth::is_staff(user)) {
    actor.kind = Actor::Kind::staff;
  } else if (user.role == "organization") {
    actor.kind = Actor::Kind::organization;
  } else if (user.role == "driver") {
    actor.kind = Actor::Kind::driver;
    auto row = db.query("SELECT delivery_category FROM driver_profiles WHERE user_id = ?", user.id);
    // Without a profile row the category stays empty, and the driver sees and may take no open
    // orders.
    if (row.step()) actor.category = row.text(0);
    actor.active_deliveries = active_deliveries(db, user.id);
    actor.max_active = max_active_deliveries(db);
  }
  return actor;
}

// A driver sees their own orders in whatever status, but others only while these are open and in
// their category. Once somebody takes such an order, it disappears for the rest.
bool may_see(const Actor& actor, const OrderState& order) {
  switch (actor.kind) {
    case Actor::Kind::staff: return true;
    case Actor::Kind::organization: return order.organization_id == actor.user->id;
    case Actor::Kind::driver:
      return order.driver_id == actor.user->id ||
             (order.status == "available" && !order.driver_id && actor.category == order.category);
    case Actor::Kind::other: return false;
  }
  return false;
}

std::optional<Refusal> refusal(const Actor& actor, const OrderState& order, Action action) {
  if (!may_ever(actor, order, action)) return forbidden;
  return status_rule(actor, order, action);
}

std::vector<std::string> allowed_actions(const Actor& actor, const OrderState& order) {
  std::vector<std::string> names;
  // Names come in the order of all_actions. A driver whose own order is "taken" gets "advance" and
  // "report".
  for (Action action : all_actions)
    if (!refusal(actor, order, action)) names.emplace_back(name_of(action));
  return names;
}

std::optional<std::string_view> next_status(std::string_view status) {
  if (status == "taken") return "processing";
  if (status == "processing") return "shipped";
  if (status == "shipped") return "delivered";
  return std::nullopt;
}

Actor Flow::actor_of(http::Context& ctx) { return delivery::actor_of(ctx.db, ctx.user()); }

// The actor is not consulted here; visibility is a separate question, answered by may_see.
std::optional<Order> Flow::find(http::Context& ctx, const Actor&, const std::string& id) {
  return find_order(ctx.db, id);
}

// The delivery:: prefix is needed, since a plain may_see would find this member first.
bool Flow::may_see(const Actor& actor, const Order& order) { return delivery::may_see(actor, order); }

std::optional<Refusal> Flow::refusal(http::Context&, const Actor& actor, const Order& order, Action action) {
  return delivery::refusal(actor, order, action);
}

// The order is read again by id, so the answer shows what is stored now rather than the record
// found earlier.
nlohmann::json Flow::answer(http::Context& ctx, const Actor& actor, const std::string& id) {
  return detail_json(ctx.db, actor, id);
}

}  // namespace dv::delivery
