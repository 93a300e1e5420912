#pragma once
// Client versions such as "1.10.0": dotted runs of digits compared as
// numbers, missing parts counting as 0 ("1.2" equals "1.2.0").
#include <string_view>

namespace dv::platform {

int compare_versions(std::string_view a, std::string_view b);  // <0, 0, >0

}  // namespace dv::platform
