#pragma once
// The conditional write of a record's status change: the row changes only
// while it is still in the status the change was judged in, so of two racing
// changes exactly one wins. Table names come from code constants, never from
// a request.
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "platform/history.hpp"

namespace dv::platform {

struct StatusTable {
  std::string_view table;               // with an id column and the status column
  std::string_view conflict_code;       // the 409 when the row moved meanwhile
  std::optional<HistoryTable> history;  // where each move is kept, if anywhere
  bool stamps_updated_at = true;        // the table has an updated_at column
  std::string_view live = "";           // SQL a row must meet to move, e.g. "deleted_at IS NULL"
  std::string_view column = "status";   // the status column; a record may keep more than one
};

// Moves record `id` from `from` to `to` inside the caller's write transaction,
// with a history entry (by `actor_id`, none: the platform; with `reason` when
// given) where the table keeps one; 409 conflict_code when the record is no
// longer in `from`.
void move_status(db::Connection& db, const StatusTable& statuses, const std::string& id, const std::string& from,
                 std::string_view to, const std::optional<std::string>& actor_id,
                 const std::optional<std::string>& reason = std::nullopt);

}  // namespace dv::platform
