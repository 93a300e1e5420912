#pragma once
// The console's own texts for what a report file shows, kept here for files
// read outside it: column names, services, roles and each service's
// statuses, by their catalogue keys ("orders.status.delivered").
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "http/lang.hpp"

namespace dv::reports {

struct LabelTexts {
  const char* ar;
  const char* en;
};

// Every label, by catalogue key; the console's catalogues must hold the same.
const std::map<std::string_view, LabelTexts>& labels();

// The label in that language, or nothing when the key has none.
std::optional<std::string> label(const std::string& key, http::Lang lang);

}  // namespace dv::reports
