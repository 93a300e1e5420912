#pragma once
// A report as a spreadsheet file: UTF-8 with a byte-order mark, labels in
// the reader's language as on the screen, RFC 4180 quoting, CRLF line ends.
#include <string>
#include <string_view>

#include "http/lang.hpp"
#include "reports/tables.hpp"

namespace dv::reports {

std::string to_csv(const Table& table, http::Lang lang);

// One text cell, always in double quotes (a quote inside doubled), so the
// tab, comma or semicolon a spreadsheet may split on stays inside it. A
// leading =, +, -, @, tab or carriage return gets an apostrophe so a
// spreadsheet shows it instead of running it as a formula.
std::string text_cell(std::string_view text);

// A phone behind a left-to-right mark: invisible, it keeps "+249..." and
// "09..." text (quoted digits are still read as a number, dropping the plus
// or the leading zero) and the plus on the left in a right-to-left sheet.
std::string phone_cell(std::string_view phone);

}  // namespace dv::reports
