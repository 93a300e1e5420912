#pragma once
// How much one account may keep of the files it uploads on their own
// (POST /files) and how fast it may add to them. Receipts and delivery
// proofs are stored with their payment or delivery, one to each, so those
// bound them. Checked inside the write transaction that stores the file,
// so uploads sent together cannot all pass a limit.
#include <cstdint>

#include "http/context.hpp"

namespace dv::files {

inline constexpr std::int64_t mebibyte = 1024 * 1024;
inline constexpr std::int64_t upload_window_seconds = 60 * 60;

struct Allowance {
  std::int64_t stored_bytes;  // 0: no cap
  std::int64_t files_per_window;
  std::int64_t bytes_per_window;
};

// Staff put up the site's pictures and enter documents for customers, so
// they keep no cap on what they store; a stolen staff session still meets
// the rate.
inline constexpr Allowance account_allowance{1024 * mebibyte, 60, 200 * mebibyte};
inline constexpr Allowance staff_allowance{0, 300, 1024 * mebibyte};

// Refuses an upload of `size` bytes by the signed-in user: 413
// STORAGE_FULL when it would pass what the account may keep, 429
// UPLOADS_TOO_FAST (with the wait) when the last hour's uploads reached the
// rate; both name the form's `file` field as well.
void check_room(http::Context& ctx, std::int64_t size);

}  // namespace dv::files
