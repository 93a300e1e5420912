#pragma once
// The language of server texts: Arabic unless the request asks for English.
#include <string_view>

namespace dv::http {

enum class Lang { ar, en };

Lang lang_from_header(std::string_view accept_language);

}  // namespace dv::http
