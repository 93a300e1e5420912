#include "auth/throttle.hpp"

#include <algorithm>

#include "auth/secrets.hpp"

namespace dv::auth {
namespace {

std::int64_t wait_for(db::Connection& db, const std::string& key, int limit, std::int64_t now) {
  auto row = db.query("SELECT count(*), min(at) FROM sign_in_failures WHERE key = ? AND at > ?", key,
                      now - failure_window_seconds);
  row.step();
  return window_wait(row.integer(0), row.integer(1), limit, failure_window_seconds, now);
}

}  // namespace

std::int64_t window_wait(std::int64_t count, std::int64_t oldest, int limit, std::int64_t window_seconds,
                         std::int64_t now) {
  if (count < limit) return 0;
  return std::max<std::int64_t>(1, oldest + window_seconds - now);
}

std::int64_t sign_in_wait(db::Connection& db, const std::string& email, const std::string& address) {
  const auto now = unix_now();
  db.run("DELETE FROM sign_in_failures WHERE at <= ?", now - failure_window_seconds);
  return std::max(wait_for(db, "email:" + email, failures_per_email, now),
                  wait_for(db, "address:" + address, failures_per_address, now));
}

void record_sign_in_failure(db::Connection& db, const std::string& email, const std::string& address) {
  const auto now = unix_now();
  db.run("INSERT INTO sign_in_failures (key, at) VALUES (?, ?), (?, ?)", "email:" + email, now, "address:" + address,
         now);
}

void clear_sign_in_failures(db::Connection& db, const std::string& email) {
  db.run("DELETE FROM sign_in_failures WHERE key = ?", "email:" + email);
}

}  // namespace dv::auth
