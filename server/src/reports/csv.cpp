/*
 * Turns a report table into CSV text. to_csv writes a header of translated column names, then
 * sends each row through cell, which writes a number bare, a money text as it is, a phone behind
 * its mark, and any other text quoted after looking for a label. A value whose catalogue key has
 * no label falls back to itself, so an unknown status still shows in the file.
 */
#include "reports/csv.hpp"

#include <map>

#include "reports/labels.hpp"

namespace dv::reports {
namespace {

// Where each service keeps its status labels, as on the reports screen.
const std::map<std::string, std::string, std::less<>>& status_namespaces() {
  // A service left out here, such as fleet_period, has no status labels, and its status would be
  // shown raw.
  static const std::map<std::string, std::string, std::less<>> namespaces = {
      {"delivery", "orders.status"}, {"rental", "rental.status"},      {"fleet", "fleet.status"},
      {"quote", "quotes.status"},    {"solution", "solutions.status"},
  };
  return namespaces;
}

std::string labelled(const std::string& key, const std::string& value, http::Lang lang) {
  return label(key, lang).value_or(value);
}

// The catalogue key of a cell shown as a label, or "" for a cell shown as it is.
std::string label_key(const std::string& column, const std::string& value, const nlohmann::json& row) {
  if (column == "service") return "reports.services." + value;
  if (column == "role") return "roles." + value;
  // The same status word can mean different things by service, so the row decides: "completed" in
  // a rental row becomes "rental.status.completed".
  if (column == "status" && row.contains("service") && row["service"].is_string()) {
    const auto found = status_namespaces().find(row["service"].get<std::string>());
    if (found != status_namespaces().end()) return found->second + "." + value;
  }
  return "";
}

std::string cell(const std::string& column, const nlohmann::json& row, http::Lang lang) {
  // The test for the member comes first because operator[] on a const object must not be given a
  // missing key.
  if (!row.contains(column) || row[column].is_null()) return "";
  const auto& value = row[column];
  if (value.is_number()) return value.dump();
  // A value that is neither number nor text, such as a boolean, throws here.
  const auto text = value.get<std::string>();
  // Amounts are the server's own numbers: written as they are, sign included.
  if (is_money_column(column)) return text;
  if (column == "phone") return phone_cell(text);
  const auto key = label_key(column, text, row);
  return text_cell(key.empty() ? text : labelled(key, text, lang));
}

}  // namespace

std::string text_cell(std::string_view text) {
  std::string cell = "\"";
  // The empty test guards front(), which is undefined on an empty view.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) cell += '\'';
  for (const char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  return cell + '"';
}

// With the mark in front a leading plus is no longer the first character, so text_cell adds no
// apostrophe.
std::string phone_cell(std::string_view phone) { return text_cell("\xE2\x80\x8E" + std::string(phone)); }

std::string to_csv(const Table& table, http::Lang lang) {
  std::string out = "\xEF\xBB\xBF";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    out += (i ? "," : "") + text_cell(labelled("reports.columns." + table.columns[i], table.columns[i], lang));
  out += "\r\n";
  for (const auto& row : table.rows) {
    // Walking the columns, not the row's members, keeps cells under their headers when a row lacks
    // one.
    for (std::size_t i = 0; i < table.columns.size(); ++i) out += (i ? "," : "") + cell(table.columns[i], row, lang);
    out += "\r\n";
  }
  return out;
}

}  // namespace dv::reports
