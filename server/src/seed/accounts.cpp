// Demo accounts: one per role and state the console treats differently.
#include <cstdlib>

#include "auth/key_box.hpp"
#include "auth/passwords.hpp"
#include "auth/secrets.hpp"
#include "auth/totp.hpp"
#include "auth/two_step.hpp"
#include "auth/users.hpp"
#include "seed/seed.hpp"
#include "users/profiles.hpp"

namespace dv::seed {
namespace {

// No password is built in: the environment gives one, or a random one is made and shown.
std::string demo_password(const Demo& demo) {
  // A variable that is set but empty counts as not set.
  if (const char* given = std::getenv("DUNVELO_DEMO_PASSWORD"); given && *given) return given;
  auto password = auth::random_token().substr(0, 16);
  // Only the hash goes to the accounts, so this line is the one place the random password can be
  // read.
  demo.out << "Demo password (DUNVELO_DEMO_PASSWORD was not set): " << password << "\n";
  return password;
}

}  // namespace

// Empty when no user has this e-mail address.
std::string password_hash_of(db::Connection& db, std::string_view email) {
  auto row = db.query("SELECT password_hash FROM users WHERE email = ?", std::string(email));
  return row.step() ? row.text(0) : std::string();
}

// Adds the accounts in table order and prints each sign-in. It has to run before content(), which
// looks up the admin account made here and throws without it.
void accounts(db::Connection& db, const Demo& demo) {
  // Hashed once: hashing is slow on purpose, and every demo account shares the password.
  const auto hash = auth::hash_password(demo_password(demo));
  // Rows are filled by position, so a new field must go at the end with a default, or every row
  // changes with it.
  struct Account {
    const char* email;
    const char* name;
    const char* phone;
    const char* role;
    // Set only in the rows with the organization role; elsewhere null.
    const char* organization_type;
    const char* status;
    bool verified;
    const char* locale;
    const char* organization_name = nullptr;  // organizations: the organization, beside the person's name
  };
  const Account accounts[] = {
      {"admin@dunvelo.test", "آمنة عثمان الطيب", "+249912345601", "admin", nullptr, "active", true, "ar"},
      {"employee@dunvelo.test", "محمد الفاتح إبراهيم", "+249912345602", "employee", nullptr, "active", true, "ar"},
      {"admin2fa@dunvelo.test", "Sara Abdelrahman", "+249912345603", "admin", nullptr, "active", true, "en"},
      {"pending@dunvelo.test", "عثمان إدريس موسى", "+249912345604", "employee", nullptr, "pending", true, "ar"},
      {"unverified@dunvelo.test", "Hiba Mustafa", "+249912345605", "employee", nullptr, "active", false, "en"},
      {"org@dunvelo.test", "سلمى حسن الأمين", "+249912345606", "organization", "organization", "active", true, "ar",
       "منظمة الأمل للتنمية"},
      {"company@dunvelo.test", "Khalid Osman", "+249912345607", "organization", "company", "active", true, "en",
       "Nile Freight Company"},
      {"partner@dunvelo.test", "يوسف بابكر علي", "+249912345608", "vehicle_partner", nullptr, "active", true, "ar"},
      {"driver@dunvelo.test", "عبد الله آدم حسن", "+249912345609", "driver", nullptr, "active", true, "ar"},
      {"supplier@dunvelo.test", "Khartoum Supplies Ltd", "+249912345610", "supplier", nullptr, "active", true, "en"},
  };
  demo.out << "Demo sign-ins (all with the demo password):\n";
  for (const auto& account : accounts) {
    // A null organization_type has to become nullopt before the call: making a std::string from a
    // null pointer is undefined.
    auto id = auth::create_user(
        db, {account.name, account.email, account.phone, account.role,
             account.organization_type ? std::optional<std::string>(account.organization_type) : std::nullopt,
             account.status, account.verified, account.locale, "", hash});
    // Needs the id, so it follows create_user; it runs for the two organization rows only.
    if (account.organization_name) users::set_organization_name(db, id, account.organization_name);
    demo.out << "  " << account.email << "  (" << account.role << ", " << account.status
             << (account.verified ? "" : ", e-mail not confirmed") << ")\n";
    // Compared as text; two const char pointers would compare addresses.
    if (std::string_view(account.email) == "admin2fa@dunvelo.test") {
      const auto box = auth::two_step_box(demo.data_dir);
      // The order matters: the code that confirms the setup is computed from the key this call
      // returns, and the same time 0 goes to both later calls. Only this account gets a key here.
      const auto key = auth::start_two_step(db, box, id);
      // Proven with a code of 1970, so no code of the demo's first minutes is spent.
      auth::confirm_two_step(db, box, id, auth::totp_code(key, 0), 0);
      demo.out << "  admin2fa@dunvelo.test two-step key: " << key << "  (e.g. oathtool --totp -b " << key << ")\n";
    }
  }
}

}  // namespace dv::seed
