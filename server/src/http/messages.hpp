#pragma once
// Texts of the error codes in Arabic and English.
#include <map>
#include <string>
#include <string_view>

#include "http/lang.hpp"

namespace dv::http {

// The text of an error code with {name} placeholders filled; an unknown
// code gives the generic server text.
std::string message(std::string_view code, Lang lang, const std::map<std::string, std::string>& params = {});

// "15 minutes" / "15 دقيقة", with the number's proper form in each language.
std::string minutes_text(long long minutes, Lang lang);

}  // namespace dv::http
