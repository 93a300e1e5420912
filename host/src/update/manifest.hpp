#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "update/version.hpp"

namespace dv::update {

struct Download {
  std::string url;
  std::string signature;  // Base64 of a minisign signature file
};

struct Manifest {
  std::string version;  // as announced, leading "v" removed
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  nlohmann::json raw;
};

// Throws UpdateError ("invalid value for `pub_date`: …" and the like).
Manifest read_manifest(const nlohmann::json& json);

// The entry of the first target key present in `platforms`, or the top-level
// url and signature when there is no `platforms`. Throws UpdateError.
Download choose_download(const nlohmann::json& manifest, const std::vector<std::string>& keys);

// RFC 3339 date-time; the reason it is not, or nullopt when it is.
std::optional<std::string> rfc3339_problem(const std::string& text);

}  // namespace dv::update
