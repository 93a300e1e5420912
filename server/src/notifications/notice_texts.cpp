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

      // ---- solutions ----

      // ---- vehicles ----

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
