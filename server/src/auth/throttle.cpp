/*
 * Keeps one row per key and counted check in password_checks and derives the wait from the rows
 * inside the window. count_password_check must run before the hash; forgive_password_check follows
 * a check that passed. Prefixes on the keys keep the three counts apart in the one table.
 */
#include "auth/throttle.hpp"

#include <algorithm>

#include "auth/secrets.hpp"

namespace dv::auth {
namespace {

struct Limit {
  std::string key;
  int count;
};

std::int64_t wait_for(db::Connection& db, const Limit& limit, std::int64_t now) {
  // With no rows min(at) is NULL, but window_wait then returns before using it, as the count is
  // below the limit.
  auto row = db.query("SELECT count(*), min(at) FROM password_checks WHERE key = ? AND at > ?", limit.key,
                      now - failure_window_seconds);
  row.step();
  return window_wait(row.integer(0), row.integer(1), limit.count, failure_window_seconds, now);
}

void forget_one(db::Connection& db, const std::string& key) {
  db.run(
      "DELETE FROM password_checks WHERE rowid = (SELECT rowid FROM password_checks WHERE key = ? "
      "ORDER BY at DESC LIMIT 1)",
      key);
}

}  // namespace

std::int64_t window_wait(std::int64_t count, std::int64_t oldest, int limit, std::int64_t window_seconds,
                         std::int64_t now) {
  if (count < limit) return 0;
  // With limit 5, window 900, oldest 1000 and now 1300, a fifth counted event gives 1000 + 900 -
  // 1300 = 600 seconds.
  return std::max<std::int64_t>(1, oldest + window_seconds - now);
}

std::int64_t count_password_check(db::Connection& db, const std::string& email, const std::string& address) {
  const Limit limits[] = {{"email:" + email, failures_per_email},
                          {"address:" + address, failures_per_address},
                          {"check:" + address, checks_per_address_window}};
  db::Transaction transaction(db);  // the look and the count as one step
  const auto now = unix_now();
  db.run("DELETE FROM password_checks WHERE at <= ?", now - failure_window_seconds);
  std::int64_t wait = 0;
  // The longest wait counts, since every limit must have room.
  for (const auto& limit : limits) wait = std::max(wait, wait_for(db, limit, now));
  if (wait > 0) return wait;  // rolled back: only the sweep is lost
  for (const auto& limit : limits) db.run("INSERT INTO password_checks (key, at) VALUES (?, ?)", limit.key, now);
  transaction.commit();
  return 0;
}

void forgive_password_check(db::Connection& db, const std::string& email, const std::string& address) {
  db::Transaction transaction(db);
  // The "check:" row stays, because that limit counts right and wrong checks alike.
  forget_one(db, "email:" + email);
  forget_one(db, "address:" + address);
  transaction.commit();
}

void clear_sign_in_failures(db::Connection& db, const std::string& email) {
  db.run("DELETE FROM password_checks WHERE key = ?", "email:" + email);
}

}  // namespace dv::auth
