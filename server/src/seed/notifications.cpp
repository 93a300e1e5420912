// Notifications for the demo accounts: a few read and unread for most, and
// more than 99 unread for employee@dunvelo.test so the bell's "99+" shows.
#include "seed/seed.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "auth/secrets.hpp"
#include "auth/users.hpp"
#include "db/database.hpp"
#include "notifications/notify.hpp"

namespace dv::seed {
namespace {

// "{n}" in a text stands for a request number.
struct Template {
  // Titles and bodies come in both languages and both are sent. The views point at string
  // literals, so nothing has to be kept alive for them.
  std::string_view title_ar;
  std::string_view title_en;
  std::string_view body_ar;
  std::string_view body_en;
  std::string_view link;
};

// The size in the type must follow the list: one text too many doesn't compile, while one too few
// leaves an empty template that would be sent as a blank notification. The links open list pages
// rather than single records, because the request numbers in the texts are made up.
constexpr std::array<Template, 10> staff_templates{{
    {"طلب توصيل جديد", "New delivery order", "الطلب #{n} من الخرطوم إلى بورتسودان في انتظار سائق.",
     "Order #{n} from Khartoum to Port Sudan is waiting for a driver.", "/admin/orders"},
    {"تم رفع إيصال", "Receipt uploaded", "رفع عميل إيصال دفع للطلب #{n}. راجعه وأكّد الدفع.",
     "A customer uploaded a payment receipt for order #{n}. Check it and confirm the payment.", "/admin/payments"},
    {"مركبة بانتظار المراجعة", "Vehicle waiting for review", "أضاف شريك مركبات مركبة جديدة. راجع صورتها ورخصتها.",
     "A vehicle partner added a new vehicle. Review its photo and licence.", "/admin/vehicles"},
    {"طلب أسطول جديد", "New fleet request", "طلبت مؤسسة أسطولًا من المركبات لمدة ثلاثة أشهر (الطلب #{n}).",
     "An organization asked for a vehicle fleet for three months (request #{n}).", "/admin/fleet"},
    {"طلب عرض سعر جديد", "New quote request", "طلب عرض السعر #{n} لمواد البناء بانتظار عروض الموردين.",
     "Quote request #{n} for building materials is waiting for supplier offers.", "/admin/quotes"},
    {"حساب جديد بانتظار المراجعة", "New account to review", "سجّلت شركة جديدة وهي بانتظار التفعيل.",
     "A new company registered and is waiting for activation.", "/admin/users"},
    {"لا يوجد سائق بعد", "No driver yet", "مضت 6 ساعات على الطلب #{n} دون أن يتسلّمه سائق.",
     "Order #{n} has had no driver for 6 hours.", "/admin/orders"},
    {"رسالة جديدة", "New message", "أرسل زائر رسالة عبر نموذج التواصل.",
     "A visitor sent a message through the contact form.", "/admin/content?tab=messages"},
    {"طلب حل لوجستي جديد", "New solution request", "طلبت مؤسسة حلًّا لوجستيًا متكاملًا (الطلب #{n}).",
     "An organization asked for an end-to-end logistics solution (request #{n}).", "/admin/solutions"},
    {"اكتمل التوصيل", "Delivery completed", "سُلِّم الطلب #{n} إلى المستلم في ود مدني.",
     "Order #{n} was delivered to the recipient in Wad Madani.", "/admin/orders"},
}};

constexpr std::array<Template, 3> customer_templates{{
    {"تم تأكيد الدفع", "Payment confirmed", "أكّدنا دفعتك للطلب #{n}، وسيُعيَّن له سائق قريبًا.",
     "We confirmed your payment for order #{n}. A driver will be assigned soon.", "/orders"},
    {"طلبك في الطريق", "Your order is on its way", "تسلّم السائق الطلب #{n} وهو في الطريق إلى المستلم.",
     "The driver picked up order #{n} and is on the way to the recipient.", "/orders"},
    {"عرض سعر جاهز", "Quote ready", "وصلت عروض الموردين لطلب عرض السعر #{n}. راجعها واختر ما يناسبك.",
     "Supplier offers arrived for quote request #{n}. Review them and choose.", "/quotes"},
}};

// With total 4 in `plans`, the driver gets both texts twice, under different numbers.
constexpr std::array<Template, 2> driver_templates{{
    {"توصيلة قريبة منك", "Delivery near you", "الطلب #{n} في الخرطوم بحري متاح للاستلام.",
     "Order #{n} in Khartoum Bahri is ready to be taken.", "/available"},
    {"تم تحويل أرباحك", "Earnings paid", "حوّلنا أرباحك عن الطلب #{n} إلى حسابك المصرفي.",
     "We paid your earnings for order #{n} into your bank account.", "/earnings"},
}};

constexpr std::array<Template, 2> partner_templates{{
    {"تمت الموافقة على مركبتك", "Vehicle approved", "راجع موظفونا مركبتك ووافقوا عليها، وهي معروضة الآن للإيجار.",
     "Our staff approved your vehicle. It is now offered for rent.", "/my-vehicles"},
    {"حجز جديد", "New booking", "طلب عميل حجز مركبتك (الحجز #{n}).",
     "A customer asked to book your vehicle (booking #{n}).", "/bookings"},
}};

// A single text, so the supplier's three notifications differ only in their number, 1040 to 1042.
constexpr std::array<Template, 1> supplier_templates{{
    {"طلب عرض سعر جديد", "New quote request", "طلب عرض السعر #{n} يناسب فئتك. قدّم عرضك.",
     "Quote request #{n} matches your category. Send your offer.", "/quotes"},
}};

struct Plan {
  // Must match an account made before; notifications() leaves out a plan whose e-mail it doesn't
  // find.
  std::string_view email;
  // A view of one of the arrays above, which live as long as the program. It must not be empty,
  // since its size is the divisor when a text is picked.
  std::span<const Template> templates;
  int total;
  // Counted within `total`, not on top of it: 12 and 4 mean eight read and four unread.
  int unread;  // the newest ones
};

// The employee's 120 unread are what brings the bell past 99; keep that figure above 99 when
// changing the plan.
constexpr std::array<Plan, 10> plans{{
    {"admin@dunvelo.test", staff_templates, 12, 4},
    {"employee@dunvelo.test", staff_templates, 125, 120},
    {"admin2fa@dunvelo.test", staff_templates, 4, 2},
    {"pending@dunvelo.test", staff_templates, 2, 1},
    {"unverified@dunvelo.test", staff_templates, 2, 1},
    {"org@dunvelo.test", customer_templates, 5, 2},
    {"company@dunvelo.test", customer_templates, 4, 1},
    {"driver@dunvelo.test", driver_templates, 4, 2},
    {"partner@dunvelo.test", partner_templates, 4, 2},
    {"supplier@dunvelo.test", supplier_templates, 3, 1},
}};

// Replaces the first "{n}", three characters long, and leaves the "#" before it: "order #{n}" with
// 1040 becomes "order #1040". A text without the mark comes back unchanged, so titles can go
// through it too.
std::string with_number(std::string_view text, int number) {
  std::string result(text);
  if (auto at = result.find("{n}"); at != std::string::npos) result.replace(at, 3, std::to_string(number));
  return result;
}

}  // namespace

void notifications(db::Connection& db, const Demo& demo) {
  constexpr std::int64_t spacing = 37 * 60;  // seconds between two demo notifications
  const std::int64_t now = auth::unix_now();
  for (const Plan& plan : plans) {
    auto user = auth::find_user_by_email(db, std::string(plan.email));
    // A missing account is passed over and the others still get theirs.
    if (!user) continue;
    // Oldest first, so ids grow with time.
    for (int i = 0; i < plan.total; ++i) {
      // Goes round the list: for the admin's 12 notifications and ten texts, i = 10 and 11 use the
      // first two again.
      const Template& t = plan.templates[static_cast<std::size_t>(i) % plan.templates.size()];
      // Counted up from 1040 for each account, not read from the database, so repeats of a text
      // still differ where it shows a number.
      const int number = 1040 + i;
      // The newest, i = total - 1, is 37 minutes old and the oldest total times 37 minutes: 125
      // for the employee reach back 4,625 minutes, a little over three days.
      const std::int64_t at = now - (plan.total - i) * spacing;
      // One number goes into all four texts, so the Arabic and English versions name the same
      // request.
      const auto id = dv::notifications::notify(
          db, user->id,
          {with_number(t.title_ar, number), with_number(t.title_en, number), with_number(t.body_ar, number),
           with_number(t.body_en, number), std::string(t.link)},
          at);
      // The oldest ones are marked read, ten minutes after they came. For the employee 125 - 120 =
      // 5, so i = 0 to 4 are read and the rest keep the state notify() gave them. As each plan
      // leaves at least one unread, the read times lie in the past.
      if (i < plan.total - plan.unread) db.run("UPDATE notifications SET read_at = ? WHERE id = ?", at + 600, id);
    }
  }
  demo.out << "Notifications for every demo account; employee@dunvelo.test has more than 99 unread.\n";
}

}  // namespace dv::seed
