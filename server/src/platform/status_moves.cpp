/*
 * Changes a record's status with a single conditional UPDATE and uses the number of changed rows
 * to tell success from conflict.
 */
#include "platform/status_moves.hpp"

#include "auth/secrets.hpp"
#include "http/error.hpp"

namespace dv::platform {

void move_status(db::Connection& db, const StatusTable& statuses, const std::string& id, const std::string& from,
                 std::string_view to, const std::string& actor_id) {
  db.run("UPDATE " + std::string(statuses.table) + " SET status = ?, updated_at = ? WHERE id = ? AND status = ?", to,
         auth::unix_now(), id, from);
  // The throw comes before the history entry, so a lost race records no move.
  if (db.changes() != 1) throw http::Error(409, std::string(statuses.conflict_code));
  if (statuses.history) add_history(db, *statuses.history, id, to, std::nullopt, actor_id);
}

}  // namespace dv::platform
