/*
 * Turns each change of a delivery order into notifications for the people it concerns. Each event
 * picks a text key, and all but created_for pass through tell_parties, which skips whoever acted.
 * The driver is passed apart from the order, because an assignment may name a driver the given
 * record does not hold yet.
 */
#include "delivery/notices.hpp"

#include "notifications/notices.hpp"

namespace dv::delivery::notices {
namespace {

notifications::About about(const std::string& order_id, std::int64_t number) {
  return {notifications::Kind::delivery_order, order_id, number};
}

// The order's client and `driver_id`, leaving out whoever acted.
void tell_parties(db::Connection& db, const Actor& actor, const Order& order,
                  const std::optional<std::string>& driver_id, std::string_view key,
                  const std::optional<std::string>& reason = std::nullopt) {
  // When a client cancels their own order, only the driver hears of it; when staff cancel, both
  // do.
  if (order.organization_id != actor.user->id)
    notifications::tell(db, order.organization_id, key, about(order.id, order.number), {}, reason);
  if (driver_id && *driver_id != actor.user->id)
    notifications::tell(db, *driver_id, key, about(order.id, order.number), {}, reason);
}

}  // namespace

void created_for(db::Connection& db, const std::string& organization_id, const std::string& order_id,
                 std::int64_t number) {
  notifications::tell(db, organization_id, "delivery.created", about(order_id, number));
}

void taken(db::Connection& db, const Actor& actor, const Order& order) {
  // The driver is the one acting, so only the client is left to tell.
  tell_parties(db, actor, order, std::nullopt, "delivery.taken");
}

void assigned(db::Connection& db, const Actor& actor, const Order& order, const std::string& driver_id) {
  tell_parties(db, actor, order, driver_id, "delivery.assigned");
}

void advanced(db::Connection& db, const Actor& actor, const Order& order, std::string_view to) {
  // Whatever is neither processing nor shipped is announced as delivered, so pass only a status
  // that next_status gives.
  const std::string_view key = to == "processing" ? "delivery.processing"
                               : to == "shipped"  ? "delivery.shipped"
                                                  : "delivery.delivered";
  tell_parties(db, actor, order, order.driver_id, key);
}

void released(db::Connection& db, const Actor& actor, const Order& order, const std::optional<std::string>& reason) {
  // The driver comes from the record passed in, so it must be the one read before the release
  // cleared its driver; otherwise that driver is not told.
  tell_parties(db, actor, order, order.driver_id, "delivery.released", reason);
}

void cancelled(db::Connection& db, const Actor& actor, const Order& order, const std::optional<std::string>& reason) {
  tell_parties(db, actor, order, order.driver_id, "delivery.cancelled", reason);
}

}  // namespace dv::delivery::notices
