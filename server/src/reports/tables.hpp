#pragma once
// The four staff reports as tables: named columns and one JSON object per
// row. Rules: docs/reports.md.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace dv::reports {

struct Table {
  std::vector<std::string> columns;
  nlohmann::json rows = nlohmann::json::array();
};

// Records count when at or after `from` and before `until` (unix seconds:
// 00:00 in Khartoum of the first day and of the day after the last).
struct Span {
  std::int64_t from = 0;
  std::int64_t until = 0;
};

// The report of that name, or nothing for an unknown name. `owed` ignores
// the span: it is what is owed now.
std::optional<Table> report(db::Connection& db, std::string_view name, const Span& span);

// Columns holding amounts (decimal texts with two places, like "1500.00").
bool is_money_column(std::string_view column);

}  // namespace dv::reports
