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

      // ---- money ----

      // ---- users ----

      // ---- content ----

  };
  const auto found = texts.find(key);
  if (found == texts.end()) throw std::logic_error("no notice " + std::string(key));
  return found->second;
}

}  // namespace dv::notifications
