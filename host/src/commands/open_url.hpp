#pragma once
#include <optional>
#include <string>

namespace dv::commands {

// Only absolute http, https, mailto and tel URLs go to the system opener;
// otherwise the refusal text "Not allowed to open url <url>".
std::optional<std::string> refuse_url(const std::string& url);

}  // namespace dv::commands
