#pragma once
// Who may do what with a delivery order, in which status. The handlers
// refuse with refusal()'s answer and the detail's `actions` lists exactly
// what it allows, so the two cannot disagree.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

namespace dv::delivery {

enum class Action { take, assign, advance, deliver, report, release, cancel, remove };
inline constexpr Action all_actions[] = {Action::take,   Action::assign,  Action::advance, Action::deliver,
                                         Action::report, Action::release, Action::cancel,  Action::remove};
std::string_view name_of(Action action);  // "take", ..., "delete"

// The signed-in user as the rules see them.
struct Actor {
  enum class Kind { staff, organization, driver, other };
  const auth::User* user = nullptr;
  Kind kind = Kind::other;
  std::optional<std::string> category;  // a driver's delivery category
  int active_deliveries = 0;            // a driver's orders in taken, processing, shipped
  int max_active = 3;
};
Actor actor_of(db::Connection& db, const auth::User& user);
// The setting driver_max_active, 3 when unset.
int max_active_deliveries(db::Connection& db);
int active_deliveries(db::Connection& db, const std::string& driver_id);

// What of an order the rules look at.
struct OrderState {
  std::string status;
  std::string organization_id;
  std::optional<std::string> driver_id;
  std::string category;
};

bool may_see(const Actor& actor, const OrderState& order);

// Nothing when the actor may take the action now; call only for an order
// the actor may see (others are not found).
std::optional<platform::Refusal> refusal(const Actor& actor, const OrderState& order, Action action);
std::vector<std::string> allowed_actions(const Actor& actor, const OrderState& order);

// The status an advance leads to, or nothing.
std::optional<std::string_view> next_status(std::string_view status);

struct Order;  // records.hpp

// Delivery orders for the workflow kit (platform/workflow.hpp).
struct Flow {
  using Record = Order;
  using Actor = delivery::Actor;
  using Action = delivery::Action;
  static Actor actor_of(http::Context& ctx);
  static std::optional<Order> find(http::Context& ctx, const Actor& actor, const std::string& id);
  static bool may_see(const Actor& actor, const Order& order);
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const Actor& actor, const Order& order,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const Actor& actor, const std::string& id);
};

}  // namespace dv::delivery
