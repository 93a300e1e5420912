// More people for the users screen: every role in every status beside the
// demo sign-ins, and enough accounts for several pages. None of them is
// active, so no other area's choices of clients, drivers or staff change;
// the suppliers among them have no catalogue yet, so the catalogue list
// stays as procurement's demo made it.
#include <string>

#include "auth/users.hpp"
#include "files/store.hpp"
#include "seed/picture.hpp"
#include "seed/seed.hpp"
#include "users/profiles.hpp"

namespace dv::seed {
namespace {

// Adds non-active user accounts from two sources: a hand-written table of 18 people and a loop
// that composes 24 applicants from short word lists. Both go through the `add` lambda in people(),
// which creates the user, stores the reason for its status and then adds what the role needs: a
// name for an organization, a licence picture and vehicle type for a driver. One counter `n` runs
// through both loops and gives phone numbers, languages and picture colours. The table holds raw
// pointers, so an organization row needs both its type and its name filled in.
struct Person {
  const char* email;
  const char* name;
  const char* role;
  const char* organization_type;  // organizations only
  const char* organization_name;  // organizations
  const char* status;
  const char* reason;  // suspended and rejected accounts
};

// Staff reasons are written in the language the person speaks.
const Person named[] = {
    {"pending.org@dunvelo.test", "مريم عبد الله النور", "organization", "organization", "جمعية الخير للتنمية الريفية",
     "pending", nullptr},
    {"pending.company@dunvelo.test", "Omer Babiker", "organization", "company", "Port Sudan Traders Co.", "pending",
     nullptr},
    {"pending.partner@dunvelo.test", "حامد الزين محمد", "vehicle_partner", nullptr, nullptr, "pending", nullptr},
    {"pending.driver@dunvelo.test", "Yasir Kamal", "driver", nullptr, nullptr, "pending", nullptr},
    {"pending.supplier@dunvelo.test", "نجلاء عمر الحسن", "supplier", nullptr, nullptr, "pending", nullptr},
    {"pending.admin@dunvelo.test", "Rania Osman", "admin", nullptr, nullptr, "pending", nullptr},
    {"suspended.admin@dunvelo.test", "كمال الدين صديق", "admin", nullptr, nullptr, "suspended",
     "غادر الشركة في نهاية الشهر."},
    {"suspended.employee@dunvelo.test", "Fatima Elhassan", "employee", nullptr, nullptr, "suspended",
     "On leave until further notice."},
    {"suspended.org@dunvelo.test", "إيمان صلاح الدين", "organization", "organization", "منظمة السلام للإغاثة",
     "suspended", "فواتير غير مسددة منذ ثلاثة أشهر."},
    {"suspended.partner@dunvelo.test", "Mustafa Adam", "vehicle_partner", nullptr, nullptr, "suspended",
     "Vehicle insurance expired; send the new policy."},
    {"suspended.driver@dunvelo.test", "آدم يعقوب عيسى", "driver", nullptr, nullptr, "suspended",
     "شكاوى متكررة من تأخر التسليم."},
    {"suspended.supplier@dunvelo.test", "Amir Hussein", "supplier", nullptr, nullptr, "suspended",
     "Trade licence expired."},
    {"rejected.admin@dunvelo.test", "Lina Abbas", "admin", nullptr, nullptr, "rejected", "Not a member of staff."},
    {"rejected.employee@dunvelo.test", "طارق محجوب", "employee", nullptr, nullptr, "rejected", "لا يعمل لدينا."},
    {"rejected.company@dunvelo.test", "Hisham Ahmed", "organization", "company", "Quick Cash Trading", "rejected",
     "The commercial register number could not be verified."},
    {"rejected.partner@dunvelo.test", "صلاح عوض الكريم", "vehicle_partner", nullptr, nullptr, "rejected",
     "أوراق ملكية المركبة غير واضحة."},
    {"rejected.driver@dunvelo.test", "Ibrahim Yousif", "driver", nullptr, nullptr, "rejected",
     "The licence photo is unreadable."},
    {"rejected.supplier@dunvelo.test", "هدى إبراهيم", "supplier", nullptr, nullptr, "rejected",
     "النشاط التجاري خارج فئات الموردين."},
};

// Registrations waiting or refused, from names in both languages.
const char* const first_names[] = {"عائشة", "Ahmed", "الصادق", "Huda", "منير", "Samia", "بشير", "Rasha"};
// The list lengths are written out as the moduli 8, 6 and 5 in people(); a list that grows or
// shrinks needs its modulus changed too.
const char* const family_names[] = {"عبد الرحمن", "Elsheikh", "الطاهر", "Mohamed Ali", "حمدان", "Babikir"};
// Organization stands here twice, so 10 of the 24 applicants are organizations, against 5 vehicle
// partners, 5 drivers and 4 suppliers.
const char* const crowd_roles[] = {"organization", "vehicle_partner", "driver", "organization", "supplier"};
const char* const crowd_reasons[] = {"بيانات ناقصة.", "Duplicate of an existing account."};
// 24 is the least common multiple of 8 first names and 6 family names, so no pair repeats;
// applicant 25 would get the name of applicant 1.
constexpr int crowd_size = 24;

}  // namespace

void people(db::Connection& db, const Demo& demo) {
  // Read once before the loops, so the 42 accounts reuse one stored hash.
  const std::string hash = password_hash_of(db, "pending@dunvelo.test");
  const auto add = [&](const Person& person, const std::string& email, int n) {
    const bool organization = std::string_view(person.role) == "organization";
    // The counter is padded to two digits and runs from 0 to 41, which keeps the phone numbers
    // distinct and equally long. From 100 on they would be a digit longer.
    const std::string phone = "+2499234500" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    const std::string id =
        auth::create_user(db, {person.name, email, phone, person.role,
                               organization ? std::optional<std::string>(person.organization_type) : std::nullopt,
                               person.status, true, n % 2 ? "en" : "ar", "", hash});
    // The reason is written in a second step because it needs the new id; pending people have none
    // and get null.
    db.run("UPDATE users SET status_reason = ? WHERE id = ?",
           person.reason ? std::optional<std::string>(person.reason) : std::nullopt, id);
    if (organization) users::set_organization_name(db, id, person.organization_name);
    const std::string_view role = person.role;
    if (role == "driver") {
      // The licence is stored under the driver's own id, so the user must exist first, and the
      // profile needs the file's id. The cast wraps the red value at 256: n = 10 gives 400, stored
      // as 144.
      const auto licence = files::store_file(db, demo.data_dir, id, "driver_licence", "image/png",
                                             picture(static_cast<unsigned char>(40 * n), 120, 200));
      users::set_driver_profile(db, id, {n % 2 ? "car" : "motorbike", std::nullopt, licence.id});
    }
  };

  // Carries on from the table into the applicants: the table takes 0 to 17, the first applicant
  // 18. Restarting it would repeat phone numbers.
  int n = 0;
  for (const Person& person : named) add(person, person.email, n++);
  for (int i = 0; i < crowd_size; ++i) {
    // `name` and `company` must outlive the add() call, because the Person below only points into
    // them.
    const std::string name = std::string(first_names[i % 8]) + " " + family_names[i % 6];
    const std::string company = "مؤسسة " + name;
    const char* role = crowd_roles[i % 5];
    // One in four is refused: i = 3, 7, 11, 15, 19 and 23, which leaves 18 pending.
    const bool refused = i % 4 == 3;
    // The e-mail is null here because add() takes it as its own argument. Type and company are
    // filled in for other roles too, but add() reads them only for organizations. For i = 13 the
    // role is organization, the type company and the status pending.
    const Person person{nullptr,
                        name.c_str(),
                        role,
                        i % 2 ? "company" : "organization",
                        company.c_str(),
                        refused ? "rejected" : "pending",
                        refused ? crowd_reasons[i % 2] : nullptr};
    // Applicants count from 1, so the zero is needed up to i = 8, which gives applicant09; i = 9
    // gives applicant10.
    add(person, "applicant" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1) + "@dunvelo.test", n++);
  }
  demo.out << "More people (demo password): pending.*, suspended.* and rejected.*@dunvelo.test, one per role, and "
           << crowd_size << " applicants (applicant01-" << crowd_size << "@dunvelo.test)\n";
}

}  // namespace dv::seed
