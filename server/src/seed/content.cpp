// The public site's pages, team, common questions and contact details, in
// Arabic and English, and messages sent through the contact form.
#include "seed/seed.hpp"

#include <array>
#include <string_view>

#include "auth/secrets.hpp"
#include "db/database.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "seed/picture.hpp"

namespace dv::seed {
namespace {

// One row of content_pages in both languages. The views point at string literals, which live as
// long as the program, so the table owns nothing and can be built at compile time.
struct Page {
  // Picks the row to fill. It must match a slug already in the table, because content() only
  // updates pages: an unknown slug matches no row, and no page is added.
  std::string_view slug;
  std::string_view title_ar;
  std::string_view title_en;
  // Plain text without markup: an empty line parts two sections, and a section's heading is a line
  // of its own, ended by a single newline. Both language bodies follow the same sequence of
  // sections, so an edit to one needs its match in the other.
  std::string_view body_ar;
  std::string_view body_en;
};

// Neighbouring literals are joined with nothing between them, so a piece that breaks inside a
// sentence ends with its own space; without it two words would run together. The 4 has to follow
// the number of entries: one entry too many does not compile, while one too few leaves a Page of
// empty views at the end.
constexpr std::array<Page, 4> pages{{
    {"about", "من نحن", "About us",
     "دنفيلو منصة لوجستية سودانية تربط المؤسسات والشركات بما تحتاجه من نقل وإمداد. ننقل البضائع بين أي "
     "نقطتين في الولايات التي نخدمها، ونؤجّر المركبات بسائق أو بدونه، ونوفّر أساطيل المركبات للمؤسسات "
     "والشركات، ونلبّي طلبات الشراء من موردين موثوقين.\n\n"
     "ينضم أصحاب المركبات إلى برنامج الشركاء ليعرضوا مركباتهم للإيجار ويحققوا منها دخلًا، ويتولى "
     "السائقون التوصيلات القريبة من أماكنهم.\n\n"
     "يعمل فريقنا من الخرطوم وبورتسودان ويتابع كل طلب من أول اتصال حتى التسليم. الأسعار بالجنيه السوداني "
     "أو بالدولار الأمريكي، ويراجع موظفونا كل دفعة قبل المضي في الطلب.",
     "Dunvelo is a Sudanese logistics platform that connects organizations and companies with the transport "
     "and supplies they need. We carry cargo between any two points in the states we serve, rent out "
     "vehicles with or without a driver, provide vehicle fleets for organizations and companies, and answer "
     "procurement requests from trusted suppliers.\n\n"
     "Vehicle owners join our partner programme to list their vehicles for rent and earn from them, and "
     "drivers take the deliveries closest to them.\n\n"
     "Our team works from Khartoum and Port Sudan and follows every request from the first call to delivery. "
     "Prices are in Sudanese pounds or US dollars, and our staff check every payment before a request goes "
     "ahead."},
    {"privacy", "سياسة الخصوصية", "Privacy policy",
     "توضح هذه السياسة ما نجمعه من بيانات عند استخدامك دنفيلو وكيف نستخدمها.\n\n"
     "ما نجمعه\n"
     "اسمك ورقم هاتفك وبريدك الإلكتروني عند التسجيل، والعناوين وتفاصيل الشحنات والمستندات التي تقدّمها مع "
     "كل طلب، وإيصالات الدفع التي ترفعها، وموقع السائق أثناء تنفيذ التوصيل.\n\n"
     "كيف نستخدمها\n"
     "لتنفيذ طلباتك، وتأكيد المدفوعات، والتواصل معك بشأن طلباتك، والحفاظ على أمان المنصة. ولا نبيع بياناتك "
     "لأي جهة.\n\n"
     "من يطّلع عليها\n"
     "موظفونا، والسائق أو شريك المركبات أو المورّد الذي يخدم طلبك، كلٌّ بقدر ما يحتاجه ذلك الطلب فقط. ولا "
     "نشارك البيانات مع الجهات الرسمية إلا حين يُلزمنا القانون السوداني بذلك.\n\n"
     "مدة الاحتفاظ بها\n"
     "طوال بقاء حسابك مفتوحًا، ثم بالقدر الذي يُلزمنا به القانون للاحتفاظ بسجلات المعاملات.\n\n"
     "خياراتك\n"
     "يمكنك تصحيح بياناتك من صفحة حسابك في أي وقت، ويمكنك أن تطلب حذف حسابك.\n\n"
     "التواصل\n"
     "راسلنا عبر صفحة «اتصل بنا» بأي سؤال عن بياناتك.",
     "This policy explains what data we collect when you use Dunvelo and how we use it.\n\n"
     "What we collect\n"
     "Your name, phone number and email address when you register; the addresses, cargo details and "
     "documents you give us with each request; the payment receipts you upload; and the driver's location "
     "while a delivery is under way.\n\n"
     "How we use it\n"
     "To carry out your requests, to confirm payments, to contact you about your requests, and to keep the "
     "platform safe. We do not sell your data to anyone.\n\n"
     "Who sees it\n"
     "Our staff, and the driver, vehicle partner or supplier who serves your request, each only as far as "
     "that request needs. We share data with the authorities only when the law of Sudan requires it.\n\n"
     "How long we keep it\n"
     "As long as your account is open, and afterwards as long as the law requires us to keep records of "
     "transactions.\n\n"
     "Your choices\n"
     "You can correct your details on your account page at any time, and you can ask us to delete your "
     "account.\n\n"
     "Contact\n"
     "Write to us through the Contact page with any question about your data."},
    {"terms", "شروط الاستخدام", "Terms of use",
     "باستخدامك دنفيلو فإنك توافق على هذه الشروط.\n\n"
     "الحسابات\n"
     "يجب أن تقدّم بيانات صحيحة عند التسجيل وأن تحافظ على سرية كلمة المرور. ويراجع موظفونا حسابات المؤسسات "
     "والشركات قبل تفعيلها.\n\n"
     "الطلبات والأسعار\n"
     "يظهر سعر التوصيل أو الإيجار قبل أن تؤكّد الطلب، ويُنفَّذ الطلب بعد أن يؤكّد موظفونا استلام المبلغ. "
     "وتُلغى حجوزات الإيجار غير المدفوعة بعد المهلة المبيّنة في الحجز.\n\n"
     "البضائع\n"
     "أنت مسؤول عن وصف بضاعتك وصفًا صحيحًا. ولا ننقل البضائع التي يحظر القانون السوداني نقلها، ولا المواد "
     "الخطرة دون اتفاق مسبق.\n\n"
     "المدفوعات\n"
     "ادفع فقط إلى الحسابات المصرفية المبيّنة في طلبك، ثم ارفع صورة الإيصال. لن نطلب منك أبدًا الدفع إلى "
     "حساب شخصي.\n\n"
     "الإلغاء\n"
     "يمكنك إلغاء الطلب قبل أن يتسلّمه سائق، وتُردّ المبالغ المؤكَّدة إلى الحساب الذي دفعت منه.\n\n"
     "المسؤولية\n"
     "نتحمّل مسؤولية البضاعة من الاستلام حتى التسليم في حدود القيمة المصرَّح بها، ولا نتحمّل التأخير الناتج "
     "عن إغلاق الطرق أو الأحوال الجوية أو الظروف الخارجة عن إرادتنا.\n\n"
     "التعديلات\n"
     "قد نحدّث هذه الشروط، ويسري النص المنشور في هذه الصفحة من تاريخ نشره.",
     "By using Dunvelo you agree to these terms.\n\n"
     "Accounts\n"
     "Give true details when you register and keep your password to yourself. Our staff review organization "
     "and company accounts before they are activated.\n\n"
     "Requests and prices\n"
     "The price of a delivery or a rental is shown before you confirm the request, and the request goes "
     "ahead once our staff have confirmed your payment. Unpaid rental bookings are cancelled after the time "
     "shown in the booking.\n\n"
     "Cargo\n"
     "You are responsible for describing your cargo correctly. We do not carry goods whose transport the law "
     "of Sudan forbids, nor dangerous goods without prior agreement.\n\n"
     "Payments\n"
     "Pay only into the bank accounts shown in your request, then upload a photo of the receipt. We will "
     "never ask you to pay into a personal account.\n\n"
     "Cancellations\n"
     "You can cancel a request before a driver takes it. Confirmed payments are refunded to the account you "
     "paid from.\n\n"
     "Liability\n"
     "We answer for cargo from pickup to delivery up to its declared value. We are not liable for delays "
     "caused by road closures, weather or events beyond our control.\n\n"
     "Changes\n"
     "We may update these terms; the text published on this page applies from the date it is published."},
    {"payment-help", "كيفية الدفع", "How to pay",
     "1. سجّل الدخول وافتح طلبك، وستجد فيه المبلغ المستحق وحساباتنا المصرفية.\n"
     "2. حوّل المبلغ من حسابك المصرفي، عبر تطبيق مصرفك مثلًا، إلى أحد الحسابات الظاهرة، واكتب رقم طلبك في "
     "خانة الملاحظات.\n"
     "3. ارفع صورة واضحة للإيصال أو لقطة شاشة له في صفحة الطلب نفسها.\n"
     "4. يتحقق موظفونا من وصول المبلغ، عادةً في اليوم نفسه خلال ساعات العمل، ثم يؤكّدون الدفع. وإن كانت هناك "
     "مشكلة نوضّح لك سببها، ويمكنك رفع الإيصال مرة أخرى.\n\n"
     "تُدفع المبالغ المحددة بالدولار الأمريكي إلى حسابنا بالدولار فقط، ولا نحوّل بين العملات.",
     "1. Sign in and open your request. It shows the amount due and our bank accounts.\n"
     "2. Transfer the amount from your bank account, for example through your bank's app, to one of the "
     "accounts shown, and write your request number in the transfer note.\n"
     "3. Upload a clear photo or screenshot of the receipt on the same page.\n"
     "4. Our staff check that the money has arrived, usually on the same day within working hours, and "
     "confirm the payment. If something is wrong we tell you why, and you can upload the receipt again.\n\n"
     "Amounts in US dollars are paid into our dollar account only; we never convert between currencies."},
}};

// One row of faqs. It has no sort field, because content() takes the position from the order of
// the table.
struct Question {
  std::string_view question_ar;
  std::string_view question_en;
  std::string_view answer_ar;
  std::string_view answer_en;
  // Goes straight into the row: a draft is inserted like the rest, and this value is what sets it
  // apart.
  bool published;
};

// The order here becomes the sort column, so moving an entry moves its question. Some answers
// repeat what the pages say: paying into an account shown in the request and uploading the receipt
// is told under terms, under payment-help and in the answer on how to pay, so a change to that
// procedure has to reach all of them.
constexpr std::array<Question, 9> questions{{
    {"ما الذي تقدّمه دنفيلو؟", "What does Dunvelo do?",
     "ننقل البضائع بين نقطتين، ونؤجّر المركبات بسائق أو بدونه، ونوفّر أساطيل المركبات للمؤسسات والشركات، "
     "ونلبّي طلبات الشراء من الموردين، ونخطط حلولًا لوجستية متكاملة في أنحاء السودان.",
     "We carry cargo between two points, rent out vehicles with or without a driver, provide vehicle fleets "
     "for organizations and companies, answer procurement requests from suppliers, and plan end-to-end "
     "logistics solutions across Sudan.",
     true},
    {"في أي الولايات تعملون؟", "Which states do you serve?",
     "نعمل في الولايات التي تظهر عند اختيار المدينة في الطلب، وتتسع القائمة كلما فتحنا مسارات جديدة. وإن لم "
     "تجد مدينتك فتواصل معنا.",
     "We serve the states you can choose when you pick a city in a request. The list grows as we open new "
     "routes; if your city is missing, contact us.",
     true},
    {"كيف يُحسب سعر التوصيل؟", "How is the price of a delivery worked out?",
     "يُحسب من نوع المركبة والمسافة بين نقطتي الاستلام والتسليم ووزن البضاعة، وترى السعر التقديري قبل تأكيد "
     "الطلب.",
     "From the vehicle type, the distance between pickup and drop-off, and the weight of the cargo. You see "
     "the estimated price before you confirm the order.",
     true},
    {"كيف أدفع؟", "How do I pay?",
     "حوّل المبلغ إلى أحد الحسابات المصرفية الظاهرة في طلبك، ثم ارفع الإيصال في الصفحة نفسها، ويؤكّد موظفونا "
     "الدفع بعد وصول المبلغ.",
     "Transfer the amount to one of the bank accounts shown in your request, then upload the receipt on the "
     "same page. Our staff confirm the payment once the money has arrived.",
     true},
    {"رُفض إيصالي، فماذا أفعل؟", "My receipt was refused. What now?",
     "يظهر سبب الرفض في الطلب. تأكّد من المبلغ ومن الحساب الذي حوّلت إليه، ثم ارفع صورة واضحة للإيصال "
     "الصحيح.",
     "The request shows the reason. Check the amount and the account you paid into, then upload a clear "
     "photo of the correct receipt.",
     true},
    {"هل يمكنني استئجار مركبة بدون سائق؟", "Can I rent a vehicle without a driver?",
     "نعم، في المركبات التي يسمح أصحابها بذلك. ويوضّح الحجز هل السائق مشمول، والسعر بالساعة أو باليوم أو "
     "بالشهر.",
     "Yes, for vehicles whose owners allow it. The booking shows whether a driver is included and the price "
     "per hour, day or month.",
     true},
    {"كيف أعرض مركبتي للإيجار وأربح منها؟", "How do I list my vehicle and earn from it?",
     "سجّل بصفتك شريك مركبات، وأضف مركبتك مع صورتها ورخصتها، وحدّد أسعارك. يراجع موظفونا المركبة قبل عرضها، "
     "وتُحوَّل أرباحك إلى حسابك المصرفي.",
     "Register as a vehicle partner, add your vehicle with a photo and its licence, and set your prices. Our "
     "staff review the vehicle before it is offered, and your earnings are paid into your bank account.",
     true},
    {"كيف أتابع طلبي؟", "How can I follow my request?",
     "يعرض كل طلب في حسابك حالته الحالية وسجلّه، ويصلك إشعار ورسالة بريد إلكتروني عند كل تغيير في حالته.",
     "Every request in your account shows its current status and its history. You also get a notification "
     "and an email whenever its status changes.",
     true},
    // A draft staff are still writing: not shown on the public site.
    {"هل توصّلون إلى خارج السودان؟", "Do you deliver outside Sudan?",
     "ليس بعد. نعمل على تجهيز مسارات إلى الدول المجاورة وسنعلن عنها هنا.",
     "Not yet. We are preparing routes to neighbouring countries and will announce them here.", false},
}};

struct Member {
  std::string_view name_ar;
  std::string_view name_en;
  std::string_view title_ar;
  std::string_view title_en;
  // Each part runs from 0 to 255, and the braces of the table refuse a constant outside that range
  // when compiling. The three go to picture() in this order.
  unsigned char r, g, b;  // the photo's colour
  bool published;
};

constexpr std::array<Member, 4> team{{
    {"أمل الطيب", "Amal Altayeb", "المديرة التنفيذية", "Chief executive", 70, 110, 160, true},
    {"خالد عثمان", "Khalid Osman", "مدير العمليات", "Head of operations", 60, 140, 100, true},
    {"سارة إدريس", "Sara Idris", "مسؤولة خدمة العملاء", "Customer care lead", 180, 120, 70, true},
    // Joins next month: staff prepare the entry before it goes public.
    {"محمد الأمين", "Mohamed Alamin", "مسؤول الأساطيل", "Fleet manager", 120, 90, 150, false},
}};

// One message as a visitor would have sent it, with its age in place of a date, so the seeded
// messages look equally recent whenever the seed runs.
struct Sent {
  std::string_view name;
  std::string_view phone;
  std::string_view email;  // empty: none given
  std::string_view message;
  // Whole hours before the moment of seeding. For a message marked read keep it at 1 or more: the
  // reading is put half an hour after the arrival, and with 0 it would lie in the future.
  int hours_ago;
  // Not stored as such: it decides whether read_at gets a time or null.
  bool read;
};

// Runs from the newest message to the oldest, three unread and then four read. One phone number
// has the +249 form and the others are local with a leading 0; they are bound as written here,
// because nothing in this seed calls normalize_phone. Four messages have no e-mail address.
constexpr std::array<Sent, 7> messages{{
    {"عثمان الفكي", "0912345671", "", "أحتاج شاحنة لنقل مواد بناء من الخرطوم إلى ود مدني الأسبوع القادم. كم التكلفة؟",
     3, false},
    {"Nadia Hassan", "+249911223344", "nadia@example.sd",
     "Hello,\nWe are an NGO in Kassala and need two pickups for three months.\nWho can we talk to?", 20, false},
    {"مصطفى آدم", "0123456789", "", "هل يمكن الدفع بالدولار لحجز سيارة بسائق؟", 30, false},
    {"Omer Babiker", "0999888777", "omer.b@example.com", "I sent a receipt yesterday and it still shows waiting.", 50,
     true},
    {"هبة صالح", "0911000222", "heba@example.sd", "شكرًا على سرعة التوصيل إلى بورتسودان.", 72, true},
    {"Yousif Ali", "0155443322", "", "Do you deliver to Nyala?", 120, true},
    {"إيمان موسى", "0922333444", "", "أرغب في تسجيل مركبتي في برنامج الشركاء، ما المستندات المطلوبة؟", 200, true},
}};

}  // namespace

// Fills the site in one pass: pages, questions, team, contact details, then messages. Pages and
// contact details are updates of rows that must exist beforehand; the other three are inserts that
// look for no earlier copy, so the function expects a database not seeded before. It opens no
// transaction itself, so what was written before an error is undone only if the caller holds one.
void content(db::Connection& db, const Demo& demo) {
  // Text and published change in one statement, so no page is switched on ahead of its text. The
  // delete-account page below gets titles alone, and its body and published stay as they were.
  for (const Page& page : pages)
    db.run(
        "UPDATE content_pages SET title_ar = ?, title_en = ?, body_ar = ?, body_en = ?, published = 1 "
        "WHERE slug = ?",
        page.title_ar, page.title_en, page.body_ar, page.body_en, page.slug);
  // Titled but not written yet: the site shows its own "being prepared" text.
  db.run("UPDATE content_pages SET title_ar = ?, title_en = ? WHERE slug = 'delete-account'", "حذف الحساب",
         "Delete account");
  int sort = 0;
  for (const Question& question : questions) {
    // Raised before use, so the first question gets 10 and the ninth 90. The gaps of ten leave
    // room to place a row between two others without renumbering.
    sort += 10;
    db.run(
        "INSERT INTO faqs (id, question_ar, question_en, answer_ar, answer_en, sort, published) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        db::new_id(), question.question_ar, question.question_en, question.answer_ar, question.answer_en, sort,
        question.published);
  }

  // The photos below are stored with an account's id, so the admin has to exist first; accounts()
  // creates it under this address.
  auto admin = db.query("SELECT id FROM users WHERE email = 'admin@dunvelo.test'");
  // Stops the seed here, with pages and questions already written but no team member, contact
  // detail or message.
  if (!admin.step()) throw std::runtime_error("the content seed needs the admin account");
  const std::string admin_id = admin.text(0);
  // Starts the team at 10 again. Without this the first member would carry on from the questions
  // and get 100.
  sort = 0;
  for (const Member& member : team) {
    sort += 10;
    // The file is stored before the row is inserted, because the row refers to it by photo.id.
    // Each member gets a picture of its own, made from the entry's colour and stored as PNG with
    // the admin's id.
    const auto photo = files::store_file(db, demo.data_dir, admin_id, "content_image", "image/png",
                                         picture(member.r, member.g, member.b));
    db.run(
        "INSERT INTO team_members (id, name_ar, name_en, title_ar, title_en, sort, published, photo_file_id) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        db::new_id(), member.name_ar, member.name_en, member.title_ar, member.title_en, sort, member.published,
        photo.id);
  }

  // The phone numbers share one column as the text of a JSON array; the raw literal spares
  // escaping its quotes. With no WHERE the values go to each row of contact_details, and an empty
  // table stays empty.
  db.run("UPDATE contact_details SET phones = ?, email = ?, address_ar = ?, address_en = ?, hours_ar = ?, hours_en = ?",
         std::string(R"(["+249 183 555 010", "+249 912 300 400"])"), "info@dunvelo.test",
         "الخرطوم، العمارات، شارع 15، مبنى رقم 7", "Building 7, Street 15, Al Amarat, Khartoum",
         "السبت إلى الخميس، 8 صباحًا حتى 5 مساءً", "Saturday to Thursday, 8 am to 5 pm");

  // Read once, so the ages of all messages count from the same moment.
  const std::int64_t now = auth::unix_now();
  for (const Sent& sent : messages) {
    // In seconds: a message 3 hours old gets now - 10800, one 200 hours old now - 720000.
    const std::int64_t at = now - sent.hours_ago * 3600;
    // An absent e-mail address and an unread message become null, not an empty string or 0. A read
    // message gets a time 1800 seconds after its arrival: the one sent 50 hours ago counts as read
    // 49 and a half hours ago.
    db.run(
        "INSERT INTO contact_messages (id, name, phone, email, message, created_at, read_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        db::new_id(), sent.name, sent.phone,
        sent.email.empty() ? std::optional<std::string>() : std::optional<std::string>(sent.email), sent.message, at,
        sent.read ? std::optional<std::string>(std::to_string(at + 1800)) : std::optional<std::string>());
  }
  // The counts are table sizes, drafts included: 9 questions though 8 are published, 4 team
  // members though 3 are. The delete-account page is not among the 4 pages, as it is not in the
  // table.
  demo.out << "Site content: " << pages.size() << " pages published, " << questions.size() << " questions, "
           << team.size() << " team members, " << messages.size() << " contact messages.\n";
}

}  // namespace dv::seed
