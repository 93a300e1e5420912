#pragma once
// One line per event on standard error, with the time in UTC.
#include <string_view>

namespace dv::log {

void info(std::string_view text);
void error(std::string_view text);

}  // namespace dv::log
