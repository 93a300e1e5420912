#include "reports/csv.hpp"

#include <map>
#include <utility>

namespace dv::reports {
namespace {

using Labels = std::map<std::string_view, std::pair<const char*, const char*>>;  // ar, en

// The console's own texts for these, kept here for files read outside it.
const Labels& column_labels() {
  static const Labels labels = {
      {"service", {"الخدمة", "Service"}},
      {"status", {"الحالة", "Status"}},
      {"count", {"العدد", "Count"}},
      {"currency", {"العملة", "Currency"}},
      {"received", {"المستلم", "Received"}},
      {"refunded", {"المُسترد", "Refunded"}},
      {"net", {"الصافي", "Net"}},
      {"gross", {"المبلغ", "Amount"}},
      {"commission", {"العمولة", "Commission"}},
      {"name", {"الاسم", "Name"}},
      {"phone", {"الهاتف", "Phone"}},
      {"role", {"الدور", "Role"}},
      {"amount", {"المستحق", "Owed"}},
  };
  return labels;
}

const Labels& service_labels() {
  static const Labels labels = {
      {"delivery", {"توصيل البضائع", "Cargo delivery"}}, {"rental", {"تأجير المركبات", "Vehicle rental"}},
      {"fleet", {"أسطول الشركات", "Corporate fleet"}},   {"fleet_period", {"أسطول الشركات", "Corporate fleet"}},
      {"quote", {"المشتريات", "Procurement"}},           {"solution", {"الحلول المتكاملة", "End-to-end"}},
  };
  return labels;
}

std::string label(const Labels& labels, const std::string& key, http::Lang lang) {
  const auto found = labels.find(key);
  if (found == labels.end()) return key;
  return lang == http::Lang::ar ? found->second.first : found->second.second;
}

std::string enquoted(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell = "\"";
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + '"';
}

std::string cell(const std::string& column, const nlohmann::json& value, http::Lang lang) {
  if (value.is_null()) return "";
  if (value.is_number()) return value.dump();
  const auto text = value.get<std::string>();
  // Amounts are the server's own numbers: written as they are, sign included.
  if (is_money_column(column)) return text;
  if (column == "service") return text_cell(label(service_labels(), text, lang));
  return text_cell(text);
}

}  // namespace

std::string text_cell(std::string_view text) {
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    return enquoted("'" + std::string(text));
  return enquoted(text);
}

std::string to_csv(const Table& table, http::Lang lang) {
  std::string out = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    out += (i ? "," : "") + text_cell(label(column_labels(), table.columns[i], lang));
  out += "\r\n";
  for (const auto& row : table.rows) {
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const auto& column = table.columns[i];
      out += (i ? "," : "") + cell(column, row.contains(column) ? row[column] : nlohmann::json(), lang);
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace dv::reports
