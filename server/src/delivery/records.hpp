#pragma once
// Reading and writing delivery orders, shaped as each viewer may see them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "delivery/actions.hpp"
#include "http/listing.hpp"
#include "platform/history.hpp"
#include "platform/status_moves.hpp"

namespace dv::delivery {

struct Order : OrderState {
  std::string id;
  std::int64_t number = 0;
  std::optional<std::int64_t> fee;  // cents
};

// A live (not deleted) order, or nothing.
std::optional<Order> find_order(db::Connection& db, const std::string& id);

// What staff's moves change of an order, as their audit entries compare it
// before and after: status, driver, the driver's report, the proof and the
// driver's net in SDG.
nlohmann::json audited_fields(db::Connection& db, const std::string& id);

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
// Every status change of an order; a deleted order moves no more.
inline constexpr platform::StatusTable statuses{.table = "delivery_orders",
                                                .conflict_code = "ORDER_STATE",
                                                .history = history_table,
                                                .stamps_updated_at = false,
                                                .live = "deleted_at IS NULL"};

// The audit entries' subject type of an order.
inline constexpr std::string_view subject_type = "delivery_order";

// What GET /delivery-orders filters by (its query: status, q, reports, unclaimed).
struct ListFilter {
  std::string status;
  std::string q;
  bool reports = false;    // staff only: orders with a driver's report
  bool unclaimed = false;  // available and without a driver
};
// The list's count and rows for this viewer and filter.
using ListSql =
    http::ListSql<std::string, std::string, std::string, std::string, std::int64_t, std::string, std::string>;
ListSql list_sql(const Actor& actor, const ListFilter& filter);
// The list's total for this user and filter.
std::int64_t count_listed(db::Connection& db, const auth::User& user, const ListFilter& filter);

}  // namespace dv::delivery
