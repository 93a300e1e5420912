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
