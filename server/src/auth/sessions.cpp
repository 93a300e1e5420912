#include "auth/sessions.hpp"

#include "auth/secrets.hpp"
#include "db/ids.hpp"

namespace dv::auth {
namespace {

Tokens issue(db::Connection& db, const std::string& session_id) {
  Tokens tokens{random_token(), random_token()};
  const auto now = unix_now();
  db.run("INSERT INTO access_tokens (hash, session_id, expires_at) VALUES (?, ?, ?)", token_hash(tokens.access_token),
         session_id, now + access_token_seconds);
  db.run("INSERT INTO refresh_tokens (hash, session_id, expires_at) VALUES (?, ?, ?)", token_hash(tokens.refresh_token),
         session_id, now + refresh_token_seconds);
  return tokens;
}

}  // namespace

Tokens start_session(db::Connection& db, const std::string& user_id) {
  // Dead sessions and tokens are of no use to anyone; sign-ins are throttled,
  // so sweeping here keeps the tables to what is live without a timer.
  const auto now = unix_now();
  db.run("DELETE FROM access_tokens WHERE expires_at <= ?", now);
  db.run("DELETE FROM refresh_tokens WHERE expires_at <= ?", now);
  // A session younger than a refresh token's life is still getting its first
  // one (another sign-in may be between the two inserts): only older ones
  // without a live token have ended.
  db.run(
      "DELETE FROM sessions WHERE revoked_at IS NOT NULL OR (created_at <= ? AND NOT EXISTS "
      "(SELECT 1 FROM refresh_tokens r WHERE r.session_id = sessions.id))",
      now - refresh_token_seconds);
  auto session_id = db::new_id();
  db.run("INSERT INTO sessions (id, user_id, created_at) VALUES (?, ?, ?)", session_id, user_id, now);
  return issue(db, session_id);
}

std::optional<Principal> authenticate(db::Connection& db, std::string_view access_token) {
  auto row = db.query(
      "SELECT s.id, s.user_id FROM access_tokens a JOIN sessions s ON s.id = a.session_id "
      "WHERE a.hash = ? AND a.expires_at > ? AND s.revoked_at IS NULL",
      token_hash(access_token), unix_now());
  if (!row.step()) return std::nullopt;
  auto session_id = row.text(0);
  auto user = find_user(db, row.text(1));
  if (!user) return std::nullopt;
  return Principal{std::move(*user), std::move(session_id)};
}

std::optional<Renewed> renew(db::Connection& db, std::string_view refresh_token) {
  db::Transaction transaction(db);
  const auto now = unix_now();
  auto row = db.query(
      "SELECT r.session_id, s.user_id, r.rotated_at IS NOT NULL, r.expires_at, s.revoked_at IS NOT NULL "
      "FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id WHERE r.hash = ?",
      token_hash(refresh_token));
  if (!row.step()) return std::nullopt;
  const auto session_id = row.text(0);
  const auto user_id = row.text(1);
  const bool rotated = row.integer(2) != 0, expired = row.integer(3) <= now, revoked = row.integer(4) != 0;
  if (rotated) {
    // A replaced token came back: someone holds a copy. End the family.
    revoke_session(db, session_id);
    transaction.commit();
    return std::nullopt;
  }
  if (expired || revoked) return std::nullopt;
  auto user = find_user(db, user_id);
  if (!user) return std::nullopt;
  db.run("UPDATE refresh_tokens SET rotated_at = ? WHERE hash = ?", now, token_hash(refresh_token));
  auto tokens = issue(db, session_id);
  transaction.commit();
  return Renewed{std::move(tokens), std::move(*user)};
}

void revoke_by_refresh_token(db::Connection& db, std::string_view refresh_token) {
  std::string session_id;
  {
    auto row = db.query("SELECT session_id FROM refresh_tokens WHERE hash = ?", token_hash(refresh_token));
    if (!row.step()) return;
    session_id = row.text(0);
  }  // the read ends before the writes begin
  revoke_session(db, session_id);
}

void revoke_session(db::Connection& db, const std::string& session_id) {
  db.run("UPDATE sessions SET revoked_at = ? WHERE id = ? AND revoked_at IS NULL", unix_now(), session_id);
  db.run("DELETE FROM access_tokens WHERE session_id = ?", session_id);
}

void revoke_all_sessions(db::Connection& db, const std::string& user_id) {
  db.run("DELETE FROM access_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id = ?)", user_id);
  db.run("UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND revoked_at IS NULL", unix_now(), user_id);
}

}  // namespace dv::auth
