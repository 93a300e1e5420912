/*
 * Audits a staff member's own change by comparing the account passed in with the row read back
 * from the database. The read uses the caller's connection, so the change must already be written
 * there.
 */
#include "account/own_audit.hpp"

#include "platform/audit.hpp"
#include "platform/records.hpp"
#include "users/records.hpp"

namespace dv::account {
namespace {

using Json = nlohmann::json;

// Once erased, the account's personal data stay out of the log as well.
Json own_fields(const std::optional<auth::User>& user) {
  if (!user) return {{"deleted", true}};
  return {{"name", user->name},
          {"email", user->email},
          {"pending_email", user->pending_email ? Json(*user->pending_email) : Json(nullptr)},
          {"email_verified", user->email_verified},
          {"phone", user->phone ? Json(*user->phone) : Json(nullptr)},
          {"locale", user->locale},
          {"two_step", user->two_step},
          {"deleted", false}};
}

}  // namespace

void audit_own_change(db::Connection& db, const auth::User& before, std::string_view action, const Json& secrets) {
  if (!auth::is_staff(before)) return;
  Json changes = platform::changed_fields(own_fields(before), own_fields(auth::find_user(db, before.id)));
  // Merged after the comparison because own_fields leaves the password out, so a password change
  // alone would otherwise leave nothing to record.
  changes.update(secrets);
  if (!changes.empty()) platform::audit(db, before.id, action, users::subject_type, before.id, changes);
}

}  // namespace dv::account
