/*
 * Reads delivery orders, shapes them as JSON for each kind of viewer, and records the money and
 * news that belong to them. row_columns fixes the positions that row_json and detail_json read by
 * index, so the list and its readers must change together. detail_json checks visibility, starts
 * from row_json's result and adds the detail fields, the allowed actions, the charge and the
 * history. net_of serves both the earning shown before delivery and the net given back by
 * record_earning, so the two agree under the same commission.
 */
#include "delivery/orders.hpp"

#include <cmath>

#include "http/error.hpp"
#include "money/charges.hpp"
#include "notifications/notify.hpp"

namespace dv::delivery {
namespace {

using Json = nlohmann::json;

Json optional_text(const db::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : Json(row.text(column));
}

// Expects address, latitude and longitude in neighbouring columns starting at `first`: 5 to 7 for
// the pickup, 8 to 10 for the dropoff. A missing address becomes an empty text, not null.
Json point(const db::Statement& row, int first) {
  Json value = {{"lat", row.real(first + 1)}, {"lng", row.real(first + 2)}};
  value["address"] = row.is_null(first) ? "" : row.text(first);
  return value;
}

// Replaces only the first placeholder; a text without one comes back unchanged.
std::string replace_number(std::string text, std::int64_t number) {
  const auto at = text.find("{n}");
  if (at != std::string::npos) text.replace(at, 3, std::to_string(number));
  return text;
}

}  // namespace

// Positions count from 0: 3 is the fee, 4 the driver's net, 11 the client's name, 12 the category,
// 16 and 17 the client's and driver's ids. NULLIF makes an empty organisation name count as
// missing, so the user's own name is shown instead.
const char* const row_columns =
    "o.id, o.number, o.status, o.fee, o.driver_net, "
    "o.pickup_address, o.pickup_lat, o.pickup_lng, o.dropoff_address, o.dropoff_lat, o.dropoff_lng, "
    "COALESCE(NULLIF(org.organization_name, ''), org.name), o.category, o.weight_kg, "
    "strftime('%Y-%m-%dT%H:%M:%SZ', o.created_at, 'unixepoch'), o.driver_report, o.organization_id, o.driver_id";

std::optional<Order> find_order(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT id, number, status, organization_id, driver_id, category, fee FROM delivery_orders "
      "WHERE id = ? AND deleted_at IS NULL",
      id);
  if (!row.step()) return std::nullopt;
  Order order;
  order.id = row.text(0);
  order.number = row.integer(1);
  order.status = row.text(2);
  order.organization_id = row.text(3);
  order.driver_id = row.optional_text(4);
  order.category = row.text(5);
  // A NULL fee stays empty, which is different from a fee of 0.
  if (!row.is_null(6)) order.fee = row.integer(6);
  return order;
}

// The commission is rounded, not the net: 1250 cents at 15 percent gives a commission of 187.5,
// rounded to 188, and a net of 1062. Rounding the net itself would give 1063.
std::int64_t net_of(std::int64_t fee_cents, double commission_percent) {
  return fee_cents - std::llround(static_cast<double>(fee_cents) * commission_percent / 100.0);
}

// The kind and order id set here are what detail_json later looks the charge up by.
std::string open_charge(db::Connection& db, const std::string& order_id, std::int64_t number,
                        const std::string& payer_id, std::int64_t fee_cents) {
  money::NewCharge charge;
  charge.kind = money::delivery;
  charge.subject_id = order_id;
  charge.subject_number = std::to_string(number);
  charge.payer_id = payer_id;
  charge.amount_cents = fee_cents;
  return money::create_charge(db, charge);
}

std::int64_t record_earning(db::Connection& db, const std::string& order_id, std::int64_t number,
                            const std::string& driver_id, std::int64_t fee_cents) {
  money::NewEarning earning;
  earning.payee_id = driver_id;
  earning.source = money::delivery;
  earning.subject_id = order_id;
  earning.subject_number = std::to_string(number);
  earning.gross_cents = fee_cents;
  // Read once and used for both the stored earning and the returned net, so the two cannot rest on
  // different percentages.
  earning.commission_percent = money::commission_percent(db, money::delivery);
  money::add_earning(db, earning);
  return net_of(fee_cents, earning.commission_percent);
}

// `commission_percent` matters only for a driver whose order has no stored net yet; other viewers
// may pass 0.
Json row_json(const db::Statement& row, const Actor& actor, double commission_percent) {
  const bool staff = actor.kind == Actor::Kind::staff;
  Json value = {{"id", row.text(0)},         {"number", row.integer(1)},  {"status", row.text(2)},
                {"pickup", point(row, 5)},   {"dropoff", point(row, 8)},  {"category", row.text(12)},
                {"weight_kg", row.real(13)}, {"created_at", row.text(14)}};
  const bool has_fee = !row.is_null(3);
  // A stored net goes before a computed one, so a later change of the commission does not alter
  // what a driver is shown for that order.
  if (actor.kind == Actor::Kind::driver) {
    // Drivers see what they earn, never what the client pays.
    if (!row.is_null(4))
      value["earns"] = money::amount_json(row.integer(4));
    else
      value["earns"] = has_fee ? money::amount_json(net_of(row.integer(3), commission_percent)) : Json(nullptr);
  } else {
    value["fee"] = has_fee ? money::amount_json(row.integer(3)) : Json(nullptr);
  }
  if (staff) {
    value["organization"] = {{"name", row.text(11)}};
    value["driver_report"] = optional_text(row, 15);
  }
  return value;
}

Json detail_json(db::Connection& db, const Actor& actor, const std::string& id) {
  auto row = db.query(std::string("SELECT ") + row_columns +
                          ", o.quantity, o.content, o.distance_km, o.recipient_name, o.recipient_phone, o.notes, "
                          "o.proof_file_id, org.phone, d.name, d.phone "
                          "FROM delivery_orders o JOIN users org ON org.id = o.organization_id "
                          "LEFT JOIN users d ON d.id = o.driver_id WHERE o.id = ? AND o.deleted_at IS NULL",
                      id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  OrderState state{row.text(2), row.text(16), row.optional_text(17), row.text(12)};
  // A hidden order gets the same answer as a missing one, so the reply does not tell that it
  // exists.
  if (!may_see(actor, state)) throw http::Error(404, "NOT_FOUND");

  const double commission = actor.kind == Actor::Kind::driver ? money::commission_percent(db, money::delivery) : 0.0;
  Json value = row_json(row, actor, commission);
  // The first column after those of row_columns, which fill 0 to 17. A column added there must
  // move this number too.
  constexpr int extra = 18;
  value["quantity"] = row.integer(extra);
  value["content"] = row.text(extra + 1);
  value["distance_km"] = row.real(extra + 2);
  value["recipient_name"] = row.text(extra + 3);
  value["recipient_phone"] = row.text(extra + 4);
  value["notes"] = row.is_null(extra + 5) ? "" : row.text(extra + 5);
  // Without a proof the key is left out altogether, while missing notes become an empty text.
  if (!row.is_null(extra + 6)) value["proof_file_id"] = row.text(extra + 6);
  // A driver learns whose goods they are once they carry them.
  const bool own_driver = actor.kind == Actor::Kind::driver && state.driver_id == actor.user->id;
  // For staff this replaces the entry row_json made, adding the phone to the name.
  if (actor.kind != Actor::Kind::driver || own_driver)
    value["organization"] = {{"name", row.text(11)}, {"phone", optional_text(row, extra + 7)}};
  if (state.driver_id)
    value["driver"] = {{"name", row.is_null(extra + 8) ? "" : row.text(extra + 8)},
                       {"phone", optional_text(row, extra + 9)}};
  value["actions"] = allowed_actions(actor, state);
  const std::string order_id = row.text(0);

  // The charge would show what the client pays, which row_json keeps from drivers.
  if (actor.kind != Actor::Kind::driver) {
    Json charge = money::charge_of(db, money::delivery, order_id, *actor.user);
    if (!charge.is_null()) value["charge"] = std::move(charge);
  }

  value["history"] = platform::history_entries(db, history_table, order_id);
  return value;
}

void tell(db::Connection& db, const std::string& user_id, const std::string& order_id, std::int64_t number,
          const News& news, const std::optional<std::string>& reason) {
  bool staff = false;
  {
    // The inner block ends the role query before notify is called.
    auto role = db.query("SELECT role FROM users WHERE id = ? AND deleted_at IS NULL", user_id);
    if (!role.step()) return;  // an erased account is told nothing
    // The role only chooses the link: staff are sent to the admin page of the order, others to
    // their own.
    staff = role.text(0) == "admin" || role.text(0) == "employee";
  }
  std::string body_ar = replace_number(news.body_ar, number);
  std::string body_en = replace_number(news.body_en, number);
  // The reason is added after the number was filled in, so a "{n}" typed in a reason stays as it
  // is. With an empty body, the reason "late" gives "Reason: late" with no leading space.
  if (reason && !reason->empty()) {
    body_ar += (body_ar.empty() ? "" : " ") + std::string("السبب: ") + *reason;
    body_en += (body_en.empty() ? "" : " ") + std::string("Reason: ") + *reason;
  }
  notifications::notify(db, user_id,
                        {replace_number(news.title_ar, number), replace_number(news.title_en, number),
                         std::move(body_ar), std::move(body_en), (staff ? "/admin/orders/" : "/orders/") + order_id});
}

}  // namespace dv::delivery
