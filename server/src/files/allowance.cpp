/*
 * Decides whether a signed-in user's next upload still fits. check_room() picks the staff or the
 * account limits, weighs the uploads inside the time window first and then, where a cap is set,
 * everything stored. Both sums come from the files table through the same `counted` filter, so
 * they always leave out the same purposes. It stores nothing itself: it returns when there is room
 * and throws when there is none.
 */
#include "files/allowance.hpp"

#include <algorithm>

#include "auth/secrets.hpp"
#include "http/error.hpp"

namespace dv::files {
namespace {

// The purposes judge_upload() takes only with their own record.
constexpr const char* counted = "owner_id = ? AND purpose NOT IN ('receipt', 'delivery_proof')";

std::int64_t stored_bytes(db::Connection& db, const std::string& owner_id) {
  auto row = db.query(std::string("SELECT COALESCE(SUM(size), 0) FROM files WHERE ") + counted, owner_id);
  row.step();
  return row.integer(0);
}

struct Recent {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t oldest = 0;
};

Recent recent_uploads(db::Connection& db, const std::string& owner_id, std::int64_t since) {
  auto row =
      db.query(std::string("SELECT count(*), COALESCE(SUM(size), 0), COALESCE(MIN(created_at), 0) FROM files WHERE ") +
                   counted + " AND created_at > ?",
               owner_id, since);
  row.step();
  return {row.integer(0), row.integer(1), row.integer(2)};
}

}  // namespace

void check_room(http::Context& ctx, std::int64_t size) {
  const auth::User& user = ctx.user();
  const Allowance& allowance = auth::is_staff(user) ? staff_allowance : account_allowance;
  const std::int64_t now = auth::unix_now();

  const Recent recent = recent_uploads(ctx.db, user.id, now - upload_window_seconds);
  // The count refuses once it reaches the limit, as this upload would be one more, while bytes may
  // fill theirs exactly: after 199 MiB, an account may still add 1 MiB.
  if (recent.files >= allowance.files_per_window || recent.bytes + size > allowance.bytes_per_window) {
    // Room comes back as the oldest upload of the hour leaves it.
    const std::int64_t wait = std::max<std::int64_t>(recent.oldest + upload_window_seconds - now, 1);
    // If the oldest upload was 600 seconds ago, the wait is 3000.
    throw http::too_many("UPLOADS_TOO_FAST", wait, ctx.lang, {{"file", "uploads_too_fast"}});
  }
  if (allowance.stored_bytes > 0 && stored_bytes(ctx.db, user.id) + size > allowance.stored_bytes)
    throw http::Error(413, "STORAGE_FULL", {{"file", "storage_full"}});
}

}  // namespace dv::files
