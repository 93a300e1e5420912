#pragma once
// The status history of a record, each area in a table of its own shaped
// (id, <subject column>, at, status, reason, actor_id). The table and column
// names come from the area's code constants, never from a request.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace dv::platform {

struct HistoryTable {
  std::string_view table;           // e.g. "delivery_history"
  std::string_view subject_column;  // e.g. "order_id"
};

// The record's entries, oldest first: {at, status, reason (only when given)}.
nlohmann::json history_entries(db::Connection& db, const HistoryTable& history, const std::string& subject_id);

// Adds an entry at the current time, inside the caller's write transaction.
// `actor_id` none: the platform did it.
void add_history(db::Connection& db, const HistoryTable& history, const std::string& subject_id,
                 std::string_view status, const std::optional<std::string>& reason,
                 const std::optional<std::string>& actor_id);

}  // namespace dv::platform
