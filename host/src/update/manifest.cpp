#include "update/manifest.hpp"

#include <regex>

#include "update/update_error.hpp"

namespace dv::update {

namespace {

std::optional<std::string> text_field(const nlohmann::json& json, const char* name) {
  const auto it = json.find(name);
  if (it == json.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw UpdateError(std::string("invalid type for `") + name + "`: expected a string");
  return it->get<std::string>();
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<std::string> rfc3339_problem(const std::string& text) {
  static const std::regex kForm(
      R"(^(\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|([+-])(\d{2}):(\d{2}))$)");
  std::smatch m;
  if (!std::regex_match(text, m, kForm)) return "not an RFC 3339 date-time";
  const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return "month out of range";
  if (day < 1 || day > kDays[month - 1] + (month == 2 && leap(year) ? 1 : 0)) return "day out of range";
  if (std::stoi(m[4]) > 23 || std::stoi(m[5]) > 59 || std::stoi(m[6]) > 60) return "time out of range";
  if (m[9].matched && (std::stoi(m[10]) > 23 || std::stoi(m[11]) > 59)) return "offset out of range";
  return std::nullopt;
}

Manifest read_manifest(const nlohmann::json& json) {
  if (!json.is_object()) throw UpdateError("the update manifest is not a JSON object");
  const auto version = text_field(json, "version");
  if (!version) throw UpdateError("the `version` field was not set on the updater response");
  const auto semver = parse_version(*version);
  if (!semver) throw UpdateError("invalid value for `version`: " + *version);
  Manifest manifest{std::string(strip_v(*version)), *semver, text_field(json, "notes"), text_field(json, "pub_date"),
                    json};
  if (manifest.pub_date)
    if (const auto problem = rfc3339_problem(*manifest.pub_date))
      throw UpdateError("invalid value for `pub_date`: " + *problem);
  return manifest;
}

Download choose_download(const nlohmann::json& manifest, const std::vector<std::string>& keys) {
  const auto platforms = manifest.find("platforms");
  if (platforms != manifest.end() && !platforms->is_null()) {
    for (const auto& key : keys) {
      const auto entry = platforms->find(key);
      if (entry == platforms->end()) continue;
      const auto url = text_field(*entry, "url"), signature = text_field(*entry, "signature");
      if (!url) throw UpdateError("the `url` field was not set on the updater response");
      if (!signature) throw UpdateError("the `signature` field was not set on the updater response");
      return {*url, *signature};
    }
    std::string tried;
    for (const auto& key : keys) tried += (tried.empty() ? "" : ", ") + key;
    throw UpdateError("None of the fallback platforms `[" + tried + "]` were found in the response `platforms` object");
  }
  const auto url = text_field(manifest, "url");
  if (!url) throw UpdateError("the `url` field was not set on the updater response");
  const auto signature = text_field(manifest, "signature");
  if (!signature) throw UpdateError("the `signature` field was not set on the updater response");
  return {*url, *signature};
}

}  // namespace dv::update
