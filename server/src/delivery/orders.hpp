#pragma once
// Reading delivery orders as each viewer may see them, and telling the
// people an order concerns about its changes.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "delivery/actions.hpp"
#include "platform/history.hpp"

namespace dv::delivery {

struct Order : OrderState {
  std::string id;
  std::int64_t number = 0;
  std::optional<std::int64_t> fee;  // cents
};

// A live (not deleted) order, or nothing.
std::optional<Order> find_order(db::Connection& db, const std::string& id);

// What the driver earns from a fee under the commission percent, as money
// computes an earning: the commission rounded to the cent, halves away from zero.
std::int64_t net_of(std::int64_t fee_cents, double commission_percent);

// The order's charge in SDG, paid by its client; gives the charge's id.
std::string open_charge(db::Connection& db, const std::string& order_id, std::int64_t number,
                        const std::string& payer_id, std::int64_t fee_cents);
// The driver's earning for a delivered order: the fee less the delivery
// commission of the settings. Gives the net.
std::int64_t record_earning(db::Connection& db, const std::string& order_id, std::int64_t number,
                            const std::string& driver_id, std::int64_t fee_cents);

// The list row's columns (alias o for the order, org and d for the users)
// and the row made from them for this viewer.
extern const char* const row_columns;
nlohmann::json row_json(const db::Statement& row, const Actor& actor, double commission_percent);

// The whole record: the row, the detail fields, actions, charge and history.
nlohmann::json detail_json(db::Connection& db, const Actor& actor, const std::string& id);

// Makes an order from a checked delivery order body for the client, inside
// the caller's write transaction: priced, written with its history, charge,
// audit and the client's notice. Within a solution (`solution_id`) it has no
// fee and no charge and starts `available`. Gives the creation answer.
nlohmann::json create_order(db::Connection& db, const auth::User& user, const nlohmann::json& body,
                            const std::string& organization_id,
                            const std::optional<std::string>& solution_id = std::nullopt);

// Where an order's status changes are kept, read back in its detail.
inline constexpr platform::HistoryTable history_table{"delivery_history", "order_id"};

// One change told to the order's client and driver in both languages;
// never to the person who made it. `{n}` stands for the order's number.
struct News {
  const char* title_ar;
  const char* title_en;
  const char* body_ar = "";
  const char* body_en = "";
};
void tell(db::Connection& db, const std::string& user_id, const std::string& order_id, std::int64_t number,
          const News& news, const std::optional<std::string>& reason = std::nullopt);

}  // namespace dv::delivery
