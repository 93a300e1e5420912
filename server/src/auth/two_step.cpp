/*
 * Moves a user's sealed key through the users row: start_two_step writes it as pending,
 * confirm_two_step puts it into use, and accept_two_step_code checks later codes against it. Keys
 * are unsealed only to compare a code. two_step_last_step holds the newest step spent, which bars
 * that code and older ones.
 */
#include "auth/two_step.hpp"

#include "auth/totp.hpp"

namespace dv::auth {
namespace {

// The column name is pasted into the SQL, so it must be a literal from the code, not input. An
// unknown user gives an empty string, which callers read as no key.
std::string stored_key(db::Connection& db, const char* column, const std::string& user_id) {
  auto row = db.query(std::string("SELECT ") + column + " FROM users WHERE id = ?", user_id);
  return row.step() ? row.text(0) : std::string();
}

}  // namespace

std::string start_two_step(db::Connection& db, const KeyBox& box, const std::string& user_id) {
  auto key = new_totp_key();
  // A key already in use stays in two_step_key and keeps working until the new one is confirmed.
  db.run("UPDATE users SET two_step_pending_key = ? WHERE id = ?", box.seal(key), user_id);
  return key;
}

bool confirm_two_step(db::Connection& db, const KeyBox& box, const std::string& user_id, std::string_view code,
                      std::int64_t now) {
  const auto sealed = stored_key(db, "two_step_pending_key", user_id);
  if (sealed.empty()) return false;
  const auto step = totp_step(box.open(sealed), code, now);
  if (!step) return false;
  // The code that proves the key is spent like any other: it does not sign in afterwards.
  db.run(
      "UPDATE users SET two_step = 1, two_step_key = two_step_pending_key, two_step_pending_key = NULL, "
      "two_step_last_step = ? WHERE id = ?",
      *step, user_id);
  return true;
}

bool accept_two_step_code(db::Connection& db, const KeyBox& box, const std::string& user_id, std::string_view code,
                          std::int64_t now) {
  const auto sealed = stored_key(db, "two_step_key", user_id);
  if (sealed.empty()) return false;
  const auto step = totp_step(box.open(sealed), code, now);
  if (!step) return false;
  // The condition in the UPDATE makes two concurrent uses of one code accept only one.
  db.run(
      "UPDATE users SET two_step_last_step = ? WHERE id = ? AND (two_step_last_step IS NULL OR two_step_last_step < ?)",
      *step, user_id, *step);
  // After step 100 was accepted, codes of steps 99 and 100 change no row and are refused; 101
  // changes one.
  return db.changes() == 1;
}

bool has_pending_two_step(db::Connection& db, const std::string& user_id) {
  return !stored_key(db, "two_step_pending_key", user_id).empty();
}

void turn_off_two_step(db::Connection& db, const std::string& user_id) {
  db.run(
      "UPDATE users SET two_step = 0, two_step_key = NULL, two_step_pending_key = NULL, two_step_last_step = NULL "
      "WHERE id = ?",
      user_id);
}

}  // namespace dv::auth
