// Every notice the platform sends, in both languages; the placeholders are
// described in notices.hpp. Each area keeps its notices together, in the
// area's block.
#include <map>
#include <stdexcept>
#include <string>

#include "notifications/notices.hpp"

namespace dv::notifications {

// Finds the texts of one kind of notice by its key, which is the area, a dot and the event, as in
// "money.payout_sent". The texts come back as templates with their placeholders still in braces;
// filling them in and choosing the language are left to the caller. The key must match exactly,
// including its case, and an unknown one throws, so a new event needs its entry here before any
// code may ask for it.
const NoticeText& notice_text(std::string_view key) {
  // Built once, on the first call, and only read afterwards; C++ makes that first building safe
  // when several threads arrive together. The keys are views of string literals, which last as
  // long as the program. A key made from a temporary string would not, so entries must stay
  // literals. A key entered twice would not be reported: the map keeps a single entry for it. Each
  // entry gives the Arabic title, the English title, the Arabic body and the English body, in this
  // order. All four are plain texts, so the compiler would not notice two of them swapped.
  static const std::map<std::string_view, NoticeText, std::less<>> texts = {
      // ---- delivery ----
      {"delivery.created",
       {"شحنة جديدة باسمك", "A new shipment in your name", "أنشأ فريق دنفيلو الشحنة #{number} لكم.",
        "The Dunvelo team placed shipment #{number} for you."}},
      {"delivery.taken",
       {"تسلّم سائق شحنتك", "A driver took your shipment", "الشحنة #{number} لها سائق الآن.",
        "Shipment #{number} has a driver now."}},
      {"delivery.assigned",
       {"تعيين سائق", "Driver assigned", "عُيِّن سائق للشحنة #{number}.", "A driver was assigned to shipment #{number}."}},
      {"delivery.processing",
       {"الشحنة قيد التجهيز", "Shipment being prepared", "بدأ تجهيز الشحنة #{number}.",
        "Shipment #{number} is being prepared."}},
      {"delivery.shipped",
       {"الشحنة في الطريق", "Shipment on the way", "الشحنة #{number} في الطريق إلى المستلم.",
        "Shipment #{number} is on the way to the recipient."}},
      {"delivery.delivered",
       {"تم التسليم", "Shipment delivered", "سُلِّمت الشحنة #{number} إلى المستلم.",
        "Shipment #{number} was delivered to the recipient."}},
      {"delivery.released",
       {"إعادة البحث عن سائق", "Looking for a driver again", "أُعيدت الشحنة #{number} إلى البحث عن سائق.",
        "Shipment #{number} is looking for a driver again."}},
      {"delivery.cancelled",
       {"أُلغيت الشحنة", "Shipment cancelled", "أُلغيت الشحنة #{number}.", "Shipment #{number} was cancelled."}},

      // ---- rentals ----
      {"rentals.booked",
       {"حجز بانتظار الدفع", "Booking waiting for payment",
        "الحجز #{number} بانتظار الدفع. ارفع إيصال التحويل قبل الموعد وإلا أُلغي الحجز.",
        "Booking #{number} is waiting for payment. Upload the transfer receipt before the deadline, or the booking is "
        "cancelled."}},
      {"rentals.confirmed",
       {"تأكد الحجز", "Booking confirmed", "تأكد دفع الحجز #{number}.",
        "The payment of booking #{number} was confirmed."}},
      {"rentals.started",
       {"استلمت المركبة", "Vehicle handed over", "سُلِّمت مركبة الحجز #{number}.",
        "The vehicle of booking #{number} was handed over."}},
      {"rentals.completed",
       {"انتهى الحجز", "Booking completed", "أُعيدت مركبة الحجز #{number} واكتمل الحجز.",
        "The vehicle of booking #{number} was returned and the booking is completed."}},
      {"rentals.cancelled",
       {"أُلغي الحجز", "Booking cancelled", "أُلغي الحجز #{number}.", "Booking #{number} was cancelled."}},
      {"rentals.expired",
       {"أُلغي الحجز لعدم الدفع", "Booking cancelled: not paid in time",
        "أُلغي الحجز #{number} لأن إيصال الدفع لم يُرفع قبل الموعد.",
        "Booking #{number} was cancelled because no receipt was uploaded before the deadline."}},
      {"rentals.fleet_booked",
       {"حجز ضمن عقد أسطول", "Booked for a fleet contract", "حُجزت مركبتكم في الحجز #{number} ضمن عقد أسطول.",
        "Your vehicle was booked in booking #{number} for a fleet contract."}},

      // ---- fleet ----
      {"fleet.entered",
       {"طلب أسطول باسمكم", "A fleet request in your name",
        "سجّل فريق دنفيلو طلب الأسطول #{number} لكم، وسنبحث عن المركبات.",
        "The Dunvelo team entered fleet request #{number} for you; we will look for the vehicles."}},
      {"fleet.new",
       {"طلب أسطول جديد", "New fleet request", "طلب الأسطول #{number} بانتظار البحث عن مركبات.",
        "Fleet request #{number} is waiting for a search for vehicles."}},
      {"fleet.processing",
       {"بدأ البحث عن مركباتكم", "Search for your vehicles started",
        "بدأ فريق دنفيلو البحث عن مركبات طلب الأسطول #{number}.",
        "The Dunvelo team started looking for the vehicles of fleet request #{number}."}},
      {"fleet.not_found",
       {"لم نجد مركبات", "No vehicles found", "لم نجد مركبات متاحة لكامل مدة طلب الأسطول #{number}.",
        "We found no vehicles free for the whole period of fleet request #{number}."}},
      {"fleet.offered",
       {"عرض بانتظار ردكم", "An offer waits for your answer",
        "عرض طلب الأسطول #{number} بإجمالي {amount} بانتظار موافقتكم أو رفضكم.",
        "The offer for fleet request #{number}, {amount} in total, waits for you to approve or reject it."}},
      {"fleet.approved",
       {"اعتُمد عقد الأسطول", "Fleet contract approved",
        "سجّلنا موافقتكم على عرض طلب الأسطول #{number} وحُجزت المركبات. الدفعة الأولى {amount}، ارفعوا إيصالها "
        "قبل {due} بتوقيت الخرطوم.",
        "We recorded your approval of the offer for fleet request #{number} and booked the vehicles. The first "
        "period is {amount}; upload its receipt before {due} Khartoum time."}},
      {"fleet.client_approved",
       {"وافق العميل على عرض الأسطول", "Fleet offer approved",
        "وافق العميل على عرض طلب الأسطول #{number} وحُجزت المركبات.",
        "The client approved the offer for fleet request #{number}; the vehicles are booked."}},
      {"fleet.rejected",
       {"رُفض عرض الأسطول", "Fleet offer rejected", "سجّلنا رفضكم لعرض طلب الأسطول #{number}.",
        "We recorded that you rejected the offer for fleet request #{number}."}},
      {"fleet.client_rejected",
       {"رفض العميل عرض الأسطول", "Fleet offer rejected", "رفض العميل عرض طلب الأسطول #{number}.",
        "The client rejected the offer for fleet request #{number}."}},

      // ---- solutions ----
      {"solutions.new",
       {"طلب حل لوجستي جديد", "New solution request", "طلبت مؤسسة حلًّا لوجستيًا متكاملًا (الطلب #{number}).",
        "An organization asked for an end-to-end logistics solution (request #{number})."}},
      {"solutions.entered",
       {"طلب حل باسمك", "A solution request in your name", "سجّل فريق دنفيلو طلب الحل #{number} لكم.",
        "The Dunvelo team entered solution request #{number} for you."}},
      {"solutions.pricing",
       {"بدأ تسعير طلبك", "Your request is being priced", "بدأ فريق دنفيلو تسعير طلب الحل #{number}.",
        "The Dunvelo team started pricing solution request #{number}."}},
      {"solutions.offered",
       {"عرض سعر لطلبك", "An offer for your request", "عرضنا لطلب الحل #{number}: {amount}.",
        "Our offer for solution request #{number}: {amount}."}},
      {"solutions.accepted",
       {"قُبل العرض", "Offer accepted", "قُبل عرض طلب الحل #{number} ({amount}).",
        "The offer for solution request #{number} ({amount}) was accepted."}},
      {"solutions.declined",
       {"رُفض العرض", "Offer declined", "رُفض عرض طلب الحل #{number}.",
        "The offer for solution request #{number} was declined."}},
      {"solutions.started",
       {"بدأ العمل على طلبك", "Work on your request started", "بدأ فريق دنفيلو تنفيذ طلب الحل #{number}.",
        "The Dunvelo team started the work on solution request #{number}."}},
      {"solutions.completed",
       {"اكتمل طلبك", "Your request is completed", "اكتمل تنفيذ طلب الحل #{number}.",
        "Solution request #{number} is completed."}},

      // ---- vehicles ----
      {"vehicles.to_review",
       {"مركبة بانتظار المراجعة", "A vehicle to review", "المركبة {plate} بانتظار مراجعتكم.",
        "Vehicle {plate} is waiting for your review."}},
      {"vehicles.approved",
       {"قُبلت مركبتك", "Your vehicle was approved", "قُبلت المركبة {plate} ويمكن عرضها الآن.",
        "Vehicle {plate} was approved and may be offered now."}},
      {"vehicles.rejected",
       {"رُفضت مركبتك", "Your vehicle was rejected", "رُفضت المركبة {plate}: {reason}",
        "Vehicle {plate} was rejected: {reason}"}},

      // ---- procurement ----
      {"procurement.invited",
       {"طلب عرض سعر لكم", "A quote request for you", "نرجو تسعير طلب عرض السعر #{number}.",
        "Please price quote request #{number}."}},
      {"procurement.raised_for_client",
       {"طلب عرض سعر باسمك", "A quote request in your name", "أنشأ فريق دنفيلو طلب عرض السعر #{number} لكم.",
        "The Dunvelo team raised quote request #{number} for you."}},
      {"procurement.raised",
       {"طلب عرض سعر جديد", "A new quote request", "طلب عرض السعر #{number} بانتظار إرساله إلى الموردين.",
        "Quote request #{number} is waiting to be sent to suppliers."}},
      {"procurement.closed",
       {"أُغلق طلب عرض السعر", "Quote request closed", "أُغلق طلب عرض السعر #{number} دون ترسية.",
        "Quote request #{number} was closed without an award."}},
      {"procurement.won",
       {"فاز عرضك", "Your quote won", "رُسّي طلب عرض السعر #{number} على عرضكم. سيتواصل معكم فريق دنفيلو.",
        "Quote request #{number} was awarded to your quote. The Dunvelo team will contact you."}},
      {"procurement.lost",
       {"لم يُختر عرضك", "Your quote was not chosen", "رُسّي طلب عرض السعر #{number} على مورد آخر.",
        "Quote request #{number} was awarded to another supplier."}},

      // ---- money ----
      {"money.receipt_uploaded",
       {"إيصال بانتظار التحقق", "Receipt to check",
        "رفع {name} إيصال دفع لـ{subject_ar}. تحقّق من وصول المبلغ وأكّد الدفع.",
        "{name} uploaded a payment receipt for {subject}. Check that the money arrived and confirm it."}},
      {"money.payment_confirmed",
       {"تم تأكيد الدفع", "Payment confirmed", "استلمنا دفعتك بمبلغ {amount} مقابل {subject_ar}.",
        "We received your payment of {amount} for {subject}."}},
      {"money.receipt_rejected",
       {"رُفض إيصال الدفع", "Receipt rejected", "رُفض إيصالك الخاص بـ{subject_ar}: {reason}. ارفع إيصالًا جديدًا.",
        "Your receipt for {subject} was rejected: {reason}. Upload a new receipt."}},
      {"money.receipt_rejected_ended",
       {"رُفض إيصال الدفع", "Receipt rejected", "رُفض إيصالك الخاص بـ{subject_ar}: {reason}.",
        "Your receipt for {subject} was rejected: {reason}."}},
      {"money.refund_recorded",
       {"تم تسجيل استرداد", "Refund recorded", "سُجّل استرداد مبلغ {amount} عن {subject_ar}: {reason}.",
        "A refund of {amount} for {subject} was recorded: {reason}."}},
      {"money.payout_sent",
       {"تم تحويل مستحقاتك", "Payout sent", "حوّلنا إليك {amount} بتاريخ {date} (الرقم المرجعي {reference}).",
        "We sent you {amount} on {date} (bank reference {reference})."}},

      // ---- users ----
      {"users.approved",
       {"فُعِّل حسابك", "Your account is active", "راجع فريقنا حسابك وفعّله. يمكنك استخدام المنصة الآن.",
        "Our staff reviewed and approved your account. You can use the platform now."}},
      {"users.rejected",
       {"لم يُقبل تسجيلك", "Your registration was not accepted", "السبب: {reason}", "Reason: {reason}"}},
      {"users.suspended",
       {"عُلِّق حسابك", "Your account is suspended", "السبب: {reason}. تواصل معنا.", "Reason: {reason}. Contact us."}},

      // ---- content ----
      {"content.message_received",
       {"رسالة جديدة من نموذج التواصل", "New message from the contact form", "من {name}", "From {name}"}},

  };
  // Placeholders stand in the bodies only, and both languages of a notice use the same ones, so
  // one set of values fills either. The exception is the subject of the money notices, which is
  // itself worded per language: {subject_ar} in the Arabic body and {subject} in the English one.
  // The lookup takes the view as it is, without making a string of the key first.
  const auto found = texts.find(key);
  // An unknown key is a mistake in the calling code, not in anything a user sent, hence a
  // logic_error that names the key. For "money.paid", which has no entry, the message is "no
  // notice money.paid". Returning an empty text instead would let a blank notice through
  // unnoticed.
  if (found == texts.end()) throw std::logic_error("no notice " + std::string(key));
  // A reference into the static map, not a copy. It stays valid for the rest of the program's
  // normal run, because the map is never changed after it is built, so a caller may hold on to it
  // between calls. It is const and shared by all callers: the values of one notice must be filled
  // into a copy of the text, not into the template.
  return found->second;
}

}  // namespace dv::notifications
