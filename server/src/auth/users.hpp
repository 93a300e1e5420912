#pragma once
// Accounts as the rest of the server sees them: never the password hash
// or the two-step key.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace dv::auth {

struct User {
  std::string id;
  std::string name;
  std::string email;  // confirmed or not, the address the account answers to
  std::optional<std::string> phone;
  std::string role;
  std::optional<std::string> organization_type;
  std::string status;
  std::optional<std::string> status_reason;
  bool email_verified = false;
  bool two_step = false;
  std::string locale;
  // A new address asked for, which takes over once a link mailed to it is used.
  std::optional<std::string> pending_email;
};

nlohmann::json to_json(const User& user);  // the user record the console reads

bool is_staff(const User& user);   // admin or employee, whatever the state
bool is_active(const User& user);  // status active and e-mail confirmed
// An active admin with no other: the platform keeps one who can sign in.
bool is_last_active_admin(db::Connection& db, const User& user);

struct NewUser {
  std::string name;
  std::string email;
  std::optional<std::string> phone;
  std::string role;
  std::optional<std::string> organization_type;
  std::string status;
  bool email_verified = false;
  std::string locale = "ar";
  std::string password;
  // Used instead of hashing `password` when set: demo accounts share one hash.
  std::string password_hash;
};
std::string create_user(db::Connection& db, const NewUser& user);  // gives the new id

std::optional<User> find_user(db::Connection& db, const std::string& id);
// True when another live account has this e-mail address or phone.
bool email_taken(db::Connection& db, const std::string& email, const std::string& except_user_id);
bool phone_taken(db::Connection& db, const std::string& phone, const std::string& except_user_id);

// Compares in the same time whether or not the user exists, so timing
// does not tell which addresses have accounts.
bool password_is(db::Connection& db, const std::optional<std::string>& user_id, std::string_view password);
// Also ends what the old password may have let someone start: every link
// not yet used and a change of address still waiting.
void set_password(db::Connection& db, const std::string& user_id, std::string_view password);

// Removes the personal data of an account; its id stays for the records
// that name it.
void erase_account(db::Connection& db, const std::string& user_id);
std::optional<User> find_user_by_email(db::Connection& db, const std::string& email);

}  // namespace dv::auth
