/*
 * Holds the Arabic and English texts of report files in one fixed table and looks them up by
 * catalogue key. label is the lookup the CSV writer goes through: it builds keys such as
 * "reports.columns.net" or "roles.driver" and supplies its own fallback when nothing comes back.
 * The table never changes once built, so lookups share it without copying it.
 */
#include "reports/labels.hpp"

namespace dv::reports {

// A new column, service, role or status needs its row here, or the file shows the raw value in
// both languages. Fleet appears twice because the requests report names the service "fleet" while
// the revenue rows can carry the kind "fleet_period"; both read the same to the reader.
const std::map<std::string_view, LabelTexts>& labels() {
  // Built on the first call and kept until the program ends. The keys are views of string
  // literals, so they stay valid as long as the map. Each key must appear once, since a map keeps
  // a single entry for a repeated key.
  static const std::map<std::string_view, LabelTexts> table = {
      {"reports.columns.service", {"الخدمة", "Service"}},
      {"reports.columns.status", {"الحالة", "Status"}},
      {"reports.columns.count", {"العدد", "Count"}},
      {"reports.columns.currency", {"العملة", "Currency"}},
      {"reports.columns.received", {"المستلم", "Received"}},
      {"reports.columns.refunded", {"المُسترد", "Refunded"}},
      {"reports.columns.net", {"الصافي", "Net"}},
      {"reports.columns.gross", {"المبلغ", "Amount"}},
      {"reports.columns.commission", {"العمولة", "Commission"}},
      {"reports.columns.name", {"الاسم", "Name"}},
      {"reports.columns.phone", {"الهاتف", "Phone"}},
      {"reports.columns.role", {"الدور", "Role"}},
      {"reports.columns.amount", {"المستحق", "Owed"}},
      {"reports.services.delivery", {"توصيل البضائع", "Cargo delivery"}},
      {"reports.services.rental", {"تأجير المركبات", "Vehicle rental"}},
      {"reports.services.fleet", {"أسطول الشركات", "Corporate fleet"}},
      {"reports.services.fleet_period", {"أسطول الشركات", "Corporate fleet"}},
      {"reports.services.quote", {"المشتريات", "Procurement"}},
      {"reports.services.solution", {"الحلول المتكاملة", "End-to-end"}},
      {"roles.admin", {"مدير", "Admin"}},
      {"roles.employee", {"موظف", "Employee"}},
      {"roles.company", {"شركة", "Company"}},
      {"roles.organization", {"منظمة", "Organization"}},
      {"roles.vehicle_partner", {"شريك مركبات", "Vehicle partner"}},
      {"roles.driver", {"سائق", "Driver"}},
      {"roles.supplier", {"مورد", "Supplier"}},
      {"orders.status.pending_payment", {"بانتظار الدفع", "Waiting for payment"}},
      {"orders.status.available", {"بانتظار سائق", "Looking for a driver"}},
      {"orders.status.taken", {"تم تعيين سائق", "Driver assigned"}},
      {"orders.status.processing", {"قيد التجهيز", "Being prepared"}},
      {"orders.status.shipped", {"في الطريق", "On the way"}},
      {"orders.status.delivered", {"تم التسليم", "Delivered"}},
      {"orders.status.cancelled", {"ملغاة", "Cancelled"}},
      {"rental.status.requested", {"بانتظار الدفع", "Waiting for payment"}},
      {"rental.status.confirmed", {"مؤكد", "Confirmed"}},
      {"rental.status.active", {"قيد الاستخدام", "In use"}},
      {"rental.status.completed", {"مكتمل", "Completed"}},
      {"rental.status.cancelled", {"ملغى", "Cancelled"}},
      {"fleet.status.pending", {"جديد", "New"}},
      {"fleet.status.processing", {"جارٍ البحث", "Searching"}},
      {"fleet.status.found", {"العرض جاهز", "Offer ready"}},
      {"fleet.status.not_found", {"لم نجد مركبات", "No vehicles found"}},
      {"fleet.status.approved", {"مقبول", "Approved"}},
      {"fleet.status.rejected", {"مرفوض", "Rejected"}},
      {"quotes.status.submitted", {"مُرسل", "Sent"}},
      {"quotes.status.open", {"جارٍ جمع العروض", "Collecting quotes"}},
      {"quotes.status.awarded", {"تمت الترسية", "Awarded"}},
      {"quotes.status.closed", {"مغلق", "Closed"}},
      {"solutions.status.submitted", {"مُرسل", "Sent"}},
      {"solutions.status.pricing", {"جارٍ التسعير", "Being priced"}},
      {"solutions.status.offered", {"العرض جاهز", "Offer ready"}},
      {"solutions.status.accepted", {"قُبل العرض", "Offer accepted"}},
      {"solutions.status.declined", {"رُفض العرض", "Offer declined"}},
      {"solutions.status.payment_confirmed", {"تم تأكيد الدفع", "Payment confirmed"}},
      {"solutions.status.in_progress", {"قيد التنفيذ", "In progress"}},
      {"solutions.status.completed", {"مكتمل", "Completed"}},
  };
  return table;
}

std::optional<std::string> label(const std::string& key, http::Lang lang) {
  // The std::string key turns into a view just for the search, so nothing is allocated and nothing
  // keeps pointing at the caller's text.
  const auto found = labels().find(key);
  // Having no label is an ordinary answer, not an error: the caller decides what to show instead.
  if (found == labels().end()) return std::nullopt;
  // Any language other than Arabic gets the English text. The literal is copied into the returned
  // string.
  return lang == http::Lang::ar ? found->second.ar : found->second.en;
}

}  // namespace dv::reports
