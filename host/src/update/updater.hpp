#pragma once
// Check for an update, download and verify it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/resources.hpp"
#include "config/host_config.hpp"
#include "update/http_client.hpp"
#include "update/manifest.hpp"

namespace dv::update {

struct FoundUpdate : bridge::Resource {
  std::string current_version;
  Manifest manifest;
  Download download;
};

struct DownloadedBytes : bridge::Resource {
  std::vector<std::uint8_t> bytes;
};

// Progress as sent on the download channel:
// {"event":"Started","data":{"contentLength":n}}, {"event":"Progress",
// "data":{"chunkLength":n}}, {"event":"Finished"}.
using ProgressSink = std::function<void(nlohmann::json event)>;

class Updater {
 public:
  Updater(config::UpdateSettings settings, std::string current_version, std::vector<std::string> target_keys,
          HttpClient& http);

  // nullptr when there is no update. Throws UpdateError.
  std::shared_ptr<FoundUpdate> check();
  // The verified bytes. Throws UpdateError (nothing is kept on failure).
  std::vector<std::uint8_t> download(const FoundUpdate& update, const ProgressSink& progress);

 private:
  config::UpdateSettings settings_;
  std::string current_version_;
  std::vector<std::string> target_keys_;
  HttpClient& http_;
};

// What the console receives from a check.
nlohmann::json update_record(std::uint32_t rid, const FoundUpdate& update);

}  // namespace dv::update
