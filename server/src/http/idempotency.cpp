/*
 * Runs an action and the record of its answer in one transaction, so that both are committed or
 * neither is. A key is looked up before the action runs: a live row with the same request hash is
 * answered from storage, one with another hash is refused. Otherwise the action runs, expired rows
 * are cleared, its answer is stored and the commit comes last.
 */
#include "http/idempotency.hpp"

#include <algorithm>
#include <cctype>

#include "auth/secrets.hpp"
#include "http/error.hpp"

namespace dv::http {
namespace {

constexpr std::int64_t kept_seconds = 24 * 60 * 60;

// Takes 1 to 100 bytes. The lambda's unsigned char matters: isalnum is undefined for negative
// values, which bytes above 0x7F can be as plain char.
bool well_formed(const std::string& key) {
  return !key.empty() && key.size() <= 100 &&
         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

}  // namespace

std::vector<db::Migration> idempotency_migrations() {
  return {{"idempotency.1", R"sql(
    CREATE TABLE idempotency_keys (
      user_id TEXT NOT NULL REFERENCES users(id),
      key TEXT NOT NULL,
      request_hash TEXT NOT NULL,
      status INTEGER NOT NULL,
      body TEXT NOT NULL,
      created_at INTEGER NOT NULL,
      PRIMARY KEY (user_id, key)
    ) WITHOUT ROWID;
    CREATE INDEX idempotency_keys_age ON idempotency_keys (created_at);
  )sql"}};
}

Reply once(Context& ctx, std::string_view request, const std::function<Reply()>& act) {
  const std::string key = ctx.header("Idempotency-Key");
  db::Transaction transaction(ctx.db);
  if (key.empty()) {
    Reply reply = act();
    transaction.commit();
    return reply;
  }
  if (!well_formed(key)) throw Error(400, "IDEMPOTENCY_KEY_INVALID");

  const std::string& user_id = ctx.user().id;
  const std::string request_hash = auth::token_hash(request);
  const std::int64_t now = auth::unix_now();
  {
    // Expired rows stay until a later keyed request deletes them, so age is tested here too. A row
    // exactly 86400 seconds old is already ignored, matching the <= of the DELETE.
    auto kept = ctx.db.query(
        "SELECT request_hash, status, body FROM idempotency_keys WHERE user_id = ? AND key = ? AND created_at > ?",
        user_id, key, now - kept_seconds);
    if (kept.step()) {
      if (kept.text(0) != request_hash) throw Error(422, "IDEMPOTENCY_KEY_REUSED");
      Reply reply;
      reply.status = static_cast<int>(kept.integer(1));
      reply.body = Json::parse(kept.text(2));
      return reply;  // the transaction rolls back: nothing was written
    }
  }
  // Any Reply that act returns is stored, whatever its status; a throw skips the insert and the
  // commit.
  Reply reply = act();
  ctx.db.run("DELETE FROM idempotency_keys WHERE created_at <= ?", now - kept_seconds);
  ctx.db.run(
      "INSERT INTO idempotency_keys (user_id, key, request_hash, status, body, created_at) VALUES (?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (user_id, key) DO UPDATE SET request_hash = excluded.request_hash, status = excluded.status, "
      "body = excluded.body, created_at = excluded.created_at",
      user_id, key, request_hash, static_cast<std::int64_t>(reply.status), reply.body.dump(), now);
  transaction.commit();
  return reply;
}

}  // namespace dv::http
