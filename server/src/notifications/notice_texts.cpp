// Every notice the platform sends, in both languages; the placeholders are
// described in notices.hpp. Each area keeps its notices together, in the
// area's block.
#include <map>
#include <stdexcept>
#include <string>

#include "notifications/notices.hpp"

namespace dv::notifications {

const NoticeText& notice_text(std::string_view key) {
  static const std::map<std::string_view, NoticeText, std::less<>> texts = {
      // ---- delivery ----

      // ---- rentals ----

      // ---- fleet ----

      // ---- solutions ----

      // ---- vehicles ----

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
  const auto found = texts.find(key);
  if (found == texts.end()) throw std::logic_error("no notice " + std::string(key));
  return found->second;
}

}  // namespace dv::notifications
