#pragma once
// A report as a spreadsheet file: UTF-8 with a byte-order mark, labels in
// the reader's language, RFC 4180 quoting, CRLF line ends.
#include <string>
#include <string_view>

#include "http/lang.hpp"
#include "reports/tables.hpp"

namespace dv::reports {

std::string to_csv(const Table& table, http::Lang lang);

// One text cell: a leading =, +, -, @, tab or carriage return gets an
// apostrophe so a spreadsheet shows it instead of running it as a formula;
// then quoted when it holds a comma, a quote or a line break.
std::string text_cell(std::string_view text);

}  // namespace dv::reports
