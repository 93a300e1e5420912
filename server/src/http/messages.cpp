/*
 * Turns an error code into the sentence a client reads, in Arabic or English. The sentences sit in
 * one read-only table; a lookup picks an entry by code, or by code and parameter names together,
 * and then fills the entry's placeholders with the parameter values. The wording of a wait is made
 * separately, before the lookup: too_many() puts it into the parameters as "wait", and it lands
 * where a text says {wait}. Both steps take a language, and they must be given the same one or the
 * sentence comes out mixed.
 */
#include "http/messages.hpp"

#include <unordered_map>

namespace dv::http {
namespace {

// One message in both languages. The table fills these by position, Arabic first, and both members
// have the same type, so swapping them or an entry's two strings would still compile and show each
// reader the other language. The pointers refer to string literals, which live as long as the
// program and need no freeing.
struct Text {
  const char* ar;
  const char* en;
};

// The table is built on the first call; C++ makes that initialisation happen once even when
// several threads arrive together, and since the map is const afterwards, lookups need no lock.
// Keys are views of string literals, so they stay valid. A code listed twice would not fail to
// compile: the map keeps one of the entries and drops the other silently.
const std::unordered_map<std::string_view, Text>& texts() {
  // A key is either a plain code or a code followed by "+name" for its parameters. Both texts of
  // an entry must spell their placeholders as the thrower names its parameters, because a
  // placeholder that no parameter matches is shown to the client as it stands, braces included.
  static const std::unordered_map<std::string_view, Text> table = {
      {"SERVER", {"حدث خطأ من جهتنا. حاول مرة أخرى.", "Something went wrong on our side. Try again."}},
      {"STARTING", {"الخادم قيد التشغيل. حاول مرة أخرى بعد لحظات.", "The server is starting. Try again in a moment."}},
      {"SERVER_BUSY",
       {"الخادم مشغول بطلبات كثيرة من هذا النوع. حاول مرة أخرى بعد لحظات.",
        "The server is busy with many requests of this kind. Try again in a moment."}},
      {"BAD_REQUEST", {"تعذّر فهم الطلب.", "The request could not be understood."}},
      {"BAD_JSON",
       {"تعذّرت قراءة بيانات الطلب. يجب أن تكون بصيغة JSON صحيحة.",
        "The request body could not be read. It must be valid JSON."}},
      {"VALIDATION", {"راجع الحقول المشار إليها.", "Check the highlighted fields."}},
      {"NOT_FOUND", {"العنوان المطلوب غير موجود.", "Nothing exists at this address."}},
      {"METHOD_NOT_ALLOWED", {"هذا الإجراء غير متاح لهذا العنوان.", "This action is not available at this address."}},
      {"PAYLOAD_TOO_LARGE", {"حجم الطلب أكبر من المسموح به.", "The request is larger than allowed."}},
      {"UNSUPPORTED_ENCODING", {"أرسل بيانات الطلب دون ضغط.", "Send the request body uncompressed."}},
      {"STORAGE_FULL",
       {"استهلك حسابك كل مساحة التخزين المتاحة له. تواصل معنا إن احتجت إلى مساحة أكبر.",
        "Your account has used all of its storage space. Contact us if you need more."}},
      {"UPLOADS_TOO_FAST",
       {"رفعت ملفات كثيرة في وقت قصير. حاول مرة أخرى بعد {wait}.",
        "Too many uploads in a short time. Try again in {wait}."}},
      {"RANGE_NOT_SATISFIABLE", {"الجزء المطلوب خارج حدود الملف.", "The requested part lies outside the file."}},
      {"UNAUTHENTICATED",
       {"انتهت الجلسة أو لم تسجّل الدخول. سجّل الدخول للمتابعة.",
        "You are not signed in or your session has ended. Sign in to continue."}},
      {"FORBIDDEN", {"ليست لديك صلاحية لهذا الإجراء.", "You do not have permission for this."}},
      {"ACCOUNT_INACTIVE",
       {"حسابك غير مفعّل بعد، أو لم يُؤكَّد بريدك الإلكتروني.",
        "Your account is not active yet, or your email is not confirmed."}},
      {"UPGRADE_REQUIRED",
       {"هذا الإصدار من التطبيق قديم. حدّثه للمتابعة.", "This version of the app is too old. Update it to continue."}},
      {"BAD_CREDENTIALS", {"البريد الإلكتروني أو كلمة المرور غير صحيحة.", "The email or password is not correct."}},
      {"CODE_REQUIRED",
       {"أدخل الرمز المكوّن من 6 أرقام من تطبيق المصادقة.", "Enter the 6-digit code from your authenticator app."}},
      {"BAD_CODE",
       {"الرمز غير صحيح. أدخل الرمز الظاهر الآن في تطبيق المصادقة.",
        "The code is not correct. Enter the code your authenticator app shows now."}},
      {"TOO_MANY_ATTEMPTS",
       {"محاولات كثيرة جدًا. حاول مرة أخرى بعد {wait}.", "Too many attempts. Try again in {wait}."}},
      {"TOO_MANY_REQUESTS",
       {"أرسلت طلبات كثيرة في وقت قصير. أرسل طلبك التالي بعد {wait}.",
        "You have sent many requests in a short time. Send the next one in {wait}."}},
      {"SESSION_EXPIRED", {"انتهت الجلسة. سجّل الدخول مرة أخرى.", "Your session has ended. Sign in again."}},
      {"LINK_INVALID",
       {"هذا الرابط غير صالح أو انتهت صلاحيته أو استُخدم من قبل. اطلب رابطًا جديدًا.",
        "This link is invalid, has expired or was already used. Ask for a new one."}},
      {"WRONG_PASSWORD", {"كلمة المرور غير صحيحة.", "The password is not correct."}},
      {"ALREADY_VERIFIED", {"بريدك الإلكتروني مؤكَّد بالفعل.", "Your email is already confirmed."}},
      {"EMAIL_TAKEN",
       {"صار هذا البريد الإلكتروني لحساب آخر، فلا يمكن نقله إلى حسابك.",
        "This email now belongs to another account, so it cannot move to yours."}},
      {"LAST_ADMIN",
       {"لا يمكن حذف حساب آخر مدير فعّال في المنصة ولا إيقافه.",
        "The last active administrator of the platform cannot be deleted or suspended."}},
      {"STALE",
       {"غيّر شخص آخر هذا السجل في هذه الأثناء. أُعيد تحميله: راجعه ثم احفظ مرة أخرى.",
        "This record was changed by someone else meanwhile. It has been reloaded: check it and save again."}},
      {"USER_STATE",
       {"لا يمكن تنفيذ هذا الإجراء والحساب في حالته الحالية. حدّث الصفحة لترى حالته الآن.",
        "This action is not possible in the account's current status. Refresh to see its status now."}},
      {"SELF_ACTION",
       {"لا يمكنك تنفيذ هذا الإجراء على حسابك أنت. اطلب ذلك من مدير آخر.",
        "You cannot do this to your own account. Ask another administrator."}},
      {"TWO_STEP_ON", {"الدخول بخطوتين مفعّل بالفعل.", "Two-step sign-in is already on."}},
      {"TWO_STEP_OFF", {"الدخول بخطوتين غير مفعّل.", "Two-step sign-in is not on."}},
      {"TWO_STEP_NOT_STARTED", {"ابدأ إعداد الدخول بخطوتين أولًا.", "Start the two-step set-up first."}},
      {"IDEMPOTENCY_KEY_INVALID", {"مفتاح عدم التكرار غير صالح.", "The idempotency key is not valid."}},
      {"IDEMPOTENCY_KEY_REUSED",
       {"استُخدم هذا المفتاح لطلب آخر. أعد المحاولة من جديد.",
        "This key was already used for a different request. Start again."}},
      // Delivery orders (server/docs/delivery.md)
      {"ORDER_STATE",
       {"لا يمكن تنفيذ هذا الإجراء والشحنة في حالتها الحالية. حدّث الصفحة لترى حالتها الآن.",
        "This is not possible while the shipment is in its current status. Reload it to see where it "
        "stands now."}},
      {"DRIVER_BUSY",
       {"لدى هذا السائق أكبر عدد مسموح به من التوصيلات الجارية. يمكنه أخذ غيرها بعد تسليم إحداها.",
        "This driver already has as many active deliveries as allowed. Another can follow once one "
        "is delivered."}},
      // Vehicles (server/docs/vehicles.md)
      {"VEHICLE_STATE",
       {"لا يمكن تنفيذ هذا الإجراء والمركبة في حالتها الحالية. حدّث الصفحة لترى حالتها الآن.",
        "This is not possible while the vehicle is in its current state. Reload it to see where it "
        "stands now."}},
      // Rentals (server/docs/rentals.md)
      {"RENTAL_STATE",
       {"لا يمكن تنفيذ هذا الإجراء والحجز في حالته الحالية. حدّث الصفحة لترى حالته الآن.",
        "This is not possible while the booking is in its current status. Reload it to see where it "
        "stands now."}},
      {"RENTAL_NOT_STARTED",
       {"لم يبدأ عقد هذا الحجز بعد. تُسلَّم المركبة من أول يوم في العقد.",
        "This booking's contract has not started yet. The vehicle is handed over from the contract's first "
        "day."}},
      {"RENTAL_UNPAID",
       {"لم تُدفع الفترة الأولى من عقد هذا الحجز بعد. تُسلَّم المركبة بعد تأكيد دفعها.",
        "The first period of this booking's contract is not paid yet. The vehicle is handed over once its "
        "payment is confirmed."}},
      {"RENTAL_NOT_ENDED",
       {"لم ينتهِ عقد هذا الحجز بعد. يُكمَل الحجز بعد آخر يوم في العقد.",
        "This booking's contract has not ended yet. The booking is completed after the contract's last "
        "day."}},
      {"VEHICLE_BUSY",
       {"المركبة محجوزة في جزء من هذه الفترة. اختر وقتًا آخر.",
        "The vehicle is already booked for part of this period. Choose another time."}},
      {"VEHICLE_NOT_OFFERED", {"هذه المركبة غير معروضة للإيجار الآن.", "This vehicle is not offered for rent now."}},
      // Procurement (server/docs/procurement.md)
      {"QUOTE_STATE",
       {"لا يمكن تنفيذ هذا الإجراء وطلب عرض السعر في حالته الحالية. حدّث الصفحة لترى حالته الآن.",
        "This is not possible while the quote request is in its current status. Reload it to see "
        "where it stands now."}},
      // Corporate fleet (server/docs/fleet.md)
      {"FLEET_STATE",
       {"لا يمكن تنفيذ هذا الإجراء وطلب الأسطول في حالته الحالية. حدّث الصفحة لترى حالته الآن.",
        "This is not possible while the fleet request is in its current status. Reload it to see "
        "where it stands now."}},
      {"FLEET_STARTED",
       {"بدأ تاريخ هذا العقد بالفعل. أرسل طلبًا جديدًا بتواريخ جديدة.",
        "This contract's start date has passed. Send a new request with new dates."}},
      // A fleet approval or offer names the vehicles that stand in its way.
      {"VEHICLE_BUSY+plates",
       {"بعض المركبات المعروضة محجوزة في جزء من مدة العقد: {plates}. يجب تغيير العرض.",
        "Some offered vehicles are booked for part of the contract: {plates}. The offer must "
        "change."}},
      {"VEHICLE_NOT_OFFERED+plates",
       {"بعض المركبات المعروضة لم تعد معروضة للإيجار: {plates}. يجب تغيير العرض.",
        "Some offered vehicles are no longer offered for rent: {plates}. The offer "
        "must change."}},
      {"VALIDATION+plates",
       {"بعض المركبات المختارة غير متاحة لكامل مدة العقد: {plates}.",
        "Some chosen vehicles are not free for the whole contract: {plates}."}},
      {"OFFER_CHANGED",
       {"تغيّر العرض بعد أن قرأته. اقرأ العرض الحالي ثم أجب عنه.",
        "The offer changed after you read it. Read the current offer, then answer it."}},
      // Solutions (server/docs/solutions.md)
      {"SOLUTION_STATE",
       {"لا يمكن تنفيذ هذا الإجراء وطلب الحل في حالته الحالية. حدّث الصفحة لترى حالته الآن.",
        "This is not possible while the solution request is in its current status. Reload it to "
        "see where it stands now."}},
      {"SOLUTION_SHIPMENTS_OPEN",
       {"لم تُسلَّم كل شحنات هذا الحل بعد، ولم تُلغَ: {shipments}.",
        "Some shipments of this solution are neither delivered nor cancelled yet: "
        "{shipments}."}},
      // Money (server/docs/money.md)
      {"CHARGE_NOT_PAYABLE",
       {"لا يمكن رفع إيصال لهذا المبلغ الآن: إما أن إيصالًا بانتظار التحقق، أو أنه دُفع أو أُلغي.",
        "A receipt cannot be uploaded for this charge now: one is waiting to be checked, or it "
        "is paid or cancelled."}},
      {"PAYMENT_STATE",
       {"تغيّرت حالة هذه الدفعة ولم يعد هذا الإجراء متاحًا. حدّث الصفحة.",
        "This payment has changed and the action is no longer available. Reload the page."}},
      {"EARNING_UNKNOWN", {"بعض المستحقات المختارة غير موجودة: {ids}.", "Some chosen earnings do not exist: {ids}."}},
      {"EARNING_OTHER_PAYEE",
       {"بعض المستحقات المختارة لشخص آخر: {ids}.", "Some chosen earnings belong to someone else: {ids}."}},
      {"EARNING_OTHER_CURRENCY",
       {"بعض المستحقات المختارة بعملة أخرى: {ids}.", "Some chosen earnings are in the other currency: {ids}."}},
      {"EARNING_ALREADY_PAID",
       {"بعض المستحقات المختارة دُفعت من قبل: {ids}. حدّث الصفحة.",
        "Some chosen earnings were already paid out: {ids}. Reload the page."}},
  };
  return table;
}

}  // namespace

// Does not fail on an unknown code or on parameters the text has no place for: the first gets a
// general text, the second are ignored. The result is a fresh string that the caller owns.
std::string message(std::string_view code, Lang lang, const std::map<std::string, std::string>& params) {
  auto found = texts().find(code);
  // The general text stands in for an unlisted code. The SERVER entry therefore has to stay in the
  // table: the iterator is dereferenced below without another check.
  if (found == texts().end()) found = texts().find("SERVER");
  // A text for the code with these parameters ("CODE+name") says more than the plain one.
  if (!params.empty()) {
    // Every parameter name goes into the key, in the map's sorted order, so an entry for
    // parameters b and a must be listed as "CODE+a+b". VEHICLE_BUSY with plates finds
    // "VEHICLE_BUSY+plates" and its list of vehicles, while TOO_MANY_ATTEMPTS with wait finds no
    // "TOO_MANY_ATTEMPTS+wait" and keeps the plain text, which has {wait} itself. One extra
    // parameter is enough to miss the fuller entry.
    std::string fuller(code);
    for (const auto& [name, value] : params) fuller += "+" + name;
    // The key is built from the code as given, not from the fallback, so a code listed just in its
    // fuller form is still found. The iterator points into the table and stays valid after the
    // temporary key is gone.
    if (const auto named = texts().find(fuller); named != texts().end()) found = named;
  }
  // A copy, because the replacements below change the text and the table's literals are shared by
  // all callers.
  std::string text = lang == Lang::en ? found->second.en : found->second.ar;
  for (const auto& [name, value] : params) {
    const std::string placeholder = "{" + name + "}";
    // The search resumes behind the inserted value, so a value that contains its own placeholder
    // is not expanded again, which would never end. In "Too many attempts. Try again in {wait}."
    // the placeholder starts at 32; after "5 minutes" (9 bytes) replaces it, the next search
    // starts at 41. Repeated placeholders are each filled.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
      text.replace(at, placeholder.size(), value);
  }
  return text;
}

// Gives the number together with its noun, since the noun's form depends on the number and a text
// with a fixed word after a placeholder could not follow it. The caller does the rounding:
// too_many() turns 61 seconds into (61 + 59) / 60 = 2 minutes before calling.
std::string minutes_text(long long minutes, Lang lang) {
  if (lang == Lang::en) return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
  // Arabic says one and two minutes with the noun alone, without a digit. The dual is in the form
  // that follows a preposition, as it does in the table's {wait} texts, and would be wrong as the
  // subject of a sentence.
  if (minutes == 1) return "دقيقة واحدة";
  if (minutes == 2) return "دقيقتين";
  // Past two, the Arabic noun follows the last two digits: 3 to 10 take the plural, the rest the
  // singular. So 5 and 105 get the plural, while 11, 100 and 111 (remainders 11, 0 and 11) fall
  // through to the singular below. Testing the whole number instead would get 105 wrong.
  const auto last_two = minutes % 100;
  if (last_two >= 3 && last_two <= 10) return std::to_string(minutes) + " دقائق";
  return std::to_string(minutes) + " دقيقة";
}

}  // namespace dv::http
