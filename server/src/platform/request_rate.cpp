/*
 * Counts the caller's rows of the past hour and turns that count and the oldest row's time into a
 * wait, refusing when the wait is above zero.
 */
#include "platform/request_rate.hpp"

#include "auth/secrets.hpp"
#include "auth/throttle.hpp"
#include "http/error.hpp"

namespace dv::platform {

constexpr std::int64_t window_seconds = 3600;

void limit_client_requests(http::Context& ctx, std::string_view table) {
  const auto now = auth::unix_now();
  auto recent = ctx.db.query(
      "SELECT count(*), min(created_at) FROM " + std::string(table) + " WHERE created_by = ? AND created_at > ?",
      ctx.user().id, now - window_seconds);
  recent.step();
  // min() over no rows is NULL, so now stands in for the oldest time.
  const auto wait = auth::window_wait(recent.integer(0), recent.is_null(1) ? now : recent.integer(1),
                                      ctx.config.client_requests_per_hour, window_seconds, now);
  if (wait > 0) throw http::too_many("TOO_MANY_REQUESTS", wait, ctx.lang);
}

}  // namespace dv::platform
