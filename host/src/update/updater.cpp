#include "update/updater.hpp"

#include "update/minisign.hpp"
#include "update/update_error.hpp"

namespace dv::update {

namespace {

bool success(long status) { return status >= 200 && status <= 299; }

}  // namespace

Updater::Updater(config::UpdateSettings settings, std::string current_version, std::vector<std::string> target_keys,
                 HttpClient& http)
    : settings_(std::move(settings)),
      current_version_(std::move(current_version)),
      target_keys_(std::move(target_keys)),
      http_(http) {}

std::shared_ptr<FoundUpdate> Updater::check() {
  // Development and test builds have no feed: nothing to ask, nothing offered.
  if (settings_.endpoints.empty()) return nullptr;
  for (const auto& endpoint : settings_.endpoints)
    if (!endpoint.starts_with("https://"))
      throw UpdateError("The configured updater endpoint must use a secure protocol like `https`.");
  const auto running = parse_version(current_version_);
  if (!running) throw UpdateError("the running version " + current_version_ + " is not a semantic version");

  std::optional<UpdateError> last_error;
  for (const auto& endpoint : settings_.endpoints) {
    std::string body;
    HttpRequest request{endpoint,
                        {"Accept: application/json", "User-Agent: dunvelo-staff-updater/" + current_version_},
                        nullptr,
                        [&](std::span<const std::uint8_t> piece) { body.append(piece.begin(), piece.end()); }};
    const auto result = http_.get(request);
    if (!result.answered || !success(result.status)) continue;
    if (result.status == 204) return nullptr;
    try {
      auto update = std::make_shared<FoundUpdate>();
      update->manifest = read_manifest(nlohmann::json::parse(body));
      if (compare(update->manifest.semver, *running) <= 0) return nullptr;
      update->download = choose_download(update->manifest.raw, target_keys_);
      update->current_version = current_version_;
      return update;
    } catch (const nlohmann::json::parse_error& e) {
      last_error.emplace(std::string("the update manifest is not valid JSON: ") + e.what());
    } catch (const UpdateError& e) {
      last_error = e;
    }
  }
  throw last_error.value_or(UpdateError("Could not fetch a valid release JSON from the remote"));
}

std::vector<std::uint8_t> Updater::download(const FoundUpdate& update, const ProgressSink& progress) {
  if (settings_.public_key.empty()) throw UpdateError("no update public key is configured");
  const auto key = decode_public_key(settings_.public_key);
  const auto signature = decode_signature(update.download.signature);

  std::vector<std::uint8_t> bytes;
  HttpRequest request{update.download.url,
                      {"Accept: application/octet-stream", "User-Agent: dunvelo-staff-updater/" + current_version_},
                      [&](long status, std::optional<std::uint64_t> length) {
                        if (!success(status)) return false;
                        nlohmann::json data = nlohmann::json::object();
                        if (length) data["contentLength"] = *length;
                        progress({{"event", "Started"}, {"data", data}});
                        return true;
                      },
                      [&](std::span<const std::uint8_t> piece) {
                        bytes.insert(bytes.end(), piece.begin(), piece.end());
                        progress({{"event", "Progress"}, {"data", {{"chunkLength", piece.size()}}}});
                      }};
  const auto result = http_.get(request);
  if (!result.answered) throw UpdateError("Download request failed: " + result.error);
  if (!success(result.status))
    throw UpdateError("Download request failed with status: " + std::to_string(result.status));
  progress({{"event", "Finished"}});

  verify_signature(key, signature, bytes);
  check_signed_version(signature.trusted_comment, update.manifest.version);
  return bytes;
}

nlohmann::json update_record(std::uint32_t rid, const FoundUpdate& update) {
  nlohmann::json record{{"rid", rid},
                        {"currentVersion", update.current_version},
                        {"version", update.manifest.version},
                        {"rawJson", update.manifest.raw}};
  // Absent fields are omitted from the record rather than sent as null.
  if (update.manifest.pub_date) record["date"] = *update.manifest.pub_date;
  if (update.manifest.notes) record["body"] = *update.manifest.notes;
  return record;
}

}  // namespace dv::update
