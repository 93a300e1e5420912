/*
 * Makes a status change one conditional UPDATE and learns from the changed-row count whether it
 * took effect. The history entry is added only after a successful move.
 */
#include "platform/status_moves.hpp"

#include "auth/secrets.hpp"
#include "http/error.hpp"

namespace dv::platform {

void move_status(db::Connection& db, const StatusTable& statuses, const std::string& id, const std::string& from,
                 std::string_view to, const std::optional<std::string>& actor_id,
                 const std::optional<std::string>& reason) {
  // Numbered parameters: where updated_at is not stamped, ?2 stays unused.
  const std::string column(statuses.column);
  const std::string sql = "UPDATE " + std::string(statuses.table) + " SET " + column + " = ?1" +
                          (statuses.stamps_updated_at ? ", updated_at = ?2" : "") + " WHERE id = ?3 AND " + column +
                          " = ?4" + (statuses.live.empty() ? "" : " AND " + std::string(statuses.live));
  db.run(sql, to, auth::unix_now(), id, from);
  // No changed row means an unknown id, a status other than `from`, or an unmet live condition;
  // all three give the same 409.
  if (db.changes() != 1) throw http::Error(409, std::string(statuses.conflict_code));
  if (statuses.history) add_history(db, *statuses.history, id, to, reason, actor_id);
}

}  // namespace dv::platform
