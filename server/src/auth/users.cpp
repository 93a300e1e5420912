/*
 * Reads and writes the users table and turns its rows into User values and JSON. Lookups share
 * find_where and read_user and skip rows with deleted_at set, so an erased account is gone for
 * their callers although its row remains. Passwords are checked through password_is and changed
 * through set_password, which also calls void_links.
 */
#include "auth/users.hpp"

#include "auth/email_links.hpp"
#include "auth/passwords.hpp"
#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "rules/enums.hpp"

namespace dv::auth {
namespace {

// read_user takes these columns by position, so a change in their order or number must be made
// there too.
constexpr const char* kColumns =
    "id, name, email, phone, role, organization_type, status, status_reason, email_verified, two_step, locale, "
    "pending_email";

User read_user(const db::Statement& row) {
  return User{row.text(0),         row.text(1),          row.text(2),  row.optional_text(3),
              row.text(4),         row.optional_text(5), row.text(6),  row.optional_text(7),
              row.integer(8) != 0, row.integer(9) != 0,  row.text(10), row.optional_text(11)};
}

// The where text goes into the SQL as it is and must be a fixed condition with exactly one
// placeholder, for value.
std::optional<User> find_where(db::Connection& db, const char* where, const std::string& value) {
  auto row =
      db.query(std::string("SELECT ") + kColumns + " FROM users WHERE " + where + " AND deleted_at IS NULL", value);
  if (!row.step()) return std::nullopt;
  return read_user(row);
}

}  // namespace

// Absent optional values appear as null, so every key is present in the object.
nlohmann::json to_json(const User& user) {
  auto optional = [](const std::optional<std::string>& value) -> nlohmann::json {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  };
  return {{"id", user.id},
          {"name", user.name},
          {"email", user.email},
          {"phone", optional(user.phone)},
          {"role", user.role},
          {"organization_type", optional(user.organization_type)},
          {"status", user.status},
          {"status_reason", optional(user.status_reason)},
          {"email_verified", user.email_verified},
          {"two_step", user.two_step},
          {"locale", user.locale},
          {"pending_email", optional(user.pending_email)}};
}

bool is_staff(const User& user) { return rules::enums::contains(rules::enums::staff_roles, user.role); }
bool is_active(const User& user) { return user.status == "active" && user.email_verified; }

// False for anyone who is not an active admin; otherwise true when no other active admin would
// remain.
bool is_last_active_admin(db::Connection& db, const User& user) {
  if (user.role != "admin" || user.status != "active") return false;
  auto row = db.query(
      "SELECT count(*) FROM users WHERE role = 'admin' AND status = 'active' AND deleted_at IS NULL AND id <> ?",
      user.id);
  row.step();
  return row.integer(0) == 0;
}

// A ready-made password_hash is stored as given; password is hashed only when that is empty.
std::string create_user(db::Connection& db, const NewUser& user) {
  auto id = db::new_id();
  db.run(
      "INSERT INTO users (id, name, email, phone, role, organization_type, status, email_verified, locale, "
      "password_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, user.name, user.email, user.phone, user.role, user.organization_type, user.status, user.email_verified,
      user.locale, user.password_hash.empty() ? hash_password(user.password) : user.password_hash);
  return id;
}

std::optional<User> find_user(db::Connection& db, const std::string& id) { return find_where(db, "id = ?", id); }

// Erased accounts do not block an address, and except_user_id lets a user keep their own.
bool email_taken(db::Connection& db, const std::string& email, const std::string& except_user_id) {
  return db.query("SELECT 1 FROM users WHERE email = ? AND id <> ? AND deleted_at IS NULL", email, except_user_id)
      .step();
}

bool phone_taken(db::Connection& db, const std::string& phone, const std::string& except_user_id) {
  return db.query("SELECT 1 FROM users WHERE phone = ? AND id <> ? AND deleted_at IS NULL", phone, except_user_id)
      .step();
}

bool password_is(db::Connection& db, const std::optional<std::string>& user_id, std::string_view password) {
  static const std::string stand_in = hash_password(random_token());
  std::string hash;
  if (user_id) {
    auto row = db.query("SELECT password_hash FROM users WHERE id = ? AND deleted_at IS NULL", *user_id);
    if (row.step()) hash = row.text(0);
  }
  const bool matches = password_matches(hash.empty() ? stand_in : hash, password);
  return !hash.empty() && matches;
}

void set_password(db::Connection& db, const std::string& user_id, std::string_view password) {
  // The new hash is computed before the statement runs, so a failure while hashing leaves the row
  // untouched.
  db.run("UPDATE users SET password_hash = ?, pending_email = NULL WHERE id = ?", hash_password(password), user_id);
  void_links(db, user_id);
}

// Blanks the row instead of deleting it, so its id remains. With deleted_at set, find_user gives
// nothing, and authenticate and renew therefore refuse the account's sessions.
void erase_account(db::Connection& db, const std::string& user_id) {
  db.run(
      "UPDATE users SET name = '', email = NULL, pending_email = NULL, phone = NULL, status_reason = NULL, "
      "password_hash = '', "
      "two_step = 0, two_step_key = NULL, two_step_pending_key = NULL, "
      "deleted_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE id = ?",
      user_id);
  db.run("DELETE FROM email_links WHERE user_id = ?", user_id);
  // Only mail stored with this user_id is reached.
  db.run("DELETE FROM outbox WHERE user_id = ?", user_id);
}

std::optional<User> find_user_by_email(db::Connection& db, const std::string& email) {
  return find_where(db, "email = ?", email);
}

}  // namespace dv::auth
