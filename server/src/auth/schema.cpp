/*
 * Defines the tables that the account code works on, as a list of named SQL steps. Later steps
 * alter what earlier ones created, so their order matters: auth.4 renames the sign_in_failures
 * table of auth.1 to password_checks, the name the throttle queries use. Deleting a user is
 * declared to cascade to sessions, from there to both kinds of token, and to e-mailed links, while
 * outbox rows stay with a null user_id.
 */
#include "auth/schema.hpp"

namespace dv::auth {

std::vector<db::Migration> migrations() {
  // Times come in two forms: users and outbox hold UTC text for created_at, while sessions,
  // tokens, links and checks hold Unix seconds as integers, which the expiry comparisons rely on.
  // NOCASE with UNIQUE makes A@x and a@x the same e-mail, yet several users may have none, because
  // SQLite treats nulls as distinct. The default of 0 in auth.2 is needed because SQLite adds a
  // NOT NULL column only with a non-null default; links from before that step therefore read as
  // created at 0.
  return {{"auth.1", R"sql(
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT COLLATE NOCASE UNIQUE,
  phone TEXT,
  role TEXT NOT NULL CHECK (role IN ('admin', 'employee', 'organization', 'vehicle_partner', 'driver', 'supplier')),
  organization_type TEXT CHECK (organization_type IN ('company', 'organization')),
  status TEXT NOT NULL CHECK (status IN ('pending', 'active', 'suspended', 'rejected')),
  status_reason TEXT,
  email_verified INTEGER NOT NULL DEFAULT 0,
  two_step INTEGER NOT NULL DEFAULT 0,
  two_step_key TEXT,          -- sealed with the server key
  two_step_pending_key TEXT,  -- sealed; set up but not yet confirmed
  locale TEXT NOT NULL DEFAULT 'ar' CHECK (locale IN ('ar', 'en')),
  password_hash TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),
  deleted_at TEXT
);
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX sessions_user ON sessions (user_id);
CREATE TABLE access_tokens (
  hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions (id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE INDEX access_tokens_session ON access_tokens (session_id);
CREATE TABLE refresh_tokens (
  hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions (id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  rotated_at INTEGER
);
CREATE INDEX refresh_tokens_session ON refresh_tokens (session_id);
CREATE TABLE email_links (
  hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  purpose TEXT NOT NULL CHECK (purpose IN ('verify', 'reset')),
  email TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE TABLE sign_in_failures (
  key TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX sign_in_failures_key ON sign_in_failures (key, at);
CREATE TABLE outbox (
  id INTEGER PRIMARY KEY,
  user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  to_email TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))
);
)sql"},
          {"auth.2", "ALTER TABLE email_links ADD COLUMN created_at INTEGER NOT NULL DEFAULT 0"},
          {"auth.3", "ALTER TABLE users ADD COLUMN two_step_last_step INTEGER"},
          {"auth.4", R"sql(
ALTER TABLE users ADD COLUMN pending_email TEXT;
ALTER TABLE sign_in_failures RENAME TO password_checks;
)sql"}};
}

}  // namespace dv::auth
