#pragma once
// Whom an order's changes are told to; the texts are the delivery block of
// notifications/notice_texts.cpp. The person who acted is never told.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "delivery/actions.hpp"
#include "delivery/records.hpp"

namespace dv::delivery::notices {

// Staff placed the order in the client's name.
void created_for(db::Connection& db, const std::string& organization_id, const std::string& order_id,
                 std::int64_t number);
// A driver took the order: its client is told.
void taken(db::Connection& db, const Actor& actor, const Order& order);
// Staff gave the order to `driver_id`: its client and that driver are told.
void assigned(db::Connection& db, const Actor& actor, const Order& order, const std::string& driver_id);
// The order went on to `to` (processing, shipped, delivered).
void advanced(db::Connection& db, const Actor& actor, const Order& order, std::string_view to);
void released(db::Connection& db, const Actor& actor, const Order& order, const std::optional<std::string>& reason);
void cancelled(db::Connection& db, const Actor& actor, const Order& order, const std::optional<std::string>& reason);

}  // namespace dv::delivery::notices
