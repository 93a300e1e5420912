/*
 * Fills the host configuration from build settings and fixed values. The content security policy
 * starts from a constant text and is widened by inserting sources into its directives, depending
 * on the server and tile addresses.
 */
#include "config/host_config.hpp"

#include "dv_build_settings.hpp"

namespace dv::config {

namespace {

constexpr const char* kPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "img-src 'self' data: blob: https:; connect-src 'self' ipc: http://ipc.localhost https:";

// Appends `source` to the directive named `directive` of `policy`.
void add_source(std::string& policy, std::string_view directive, const std::string& source) {
  // The trailing space ends the name, so a longer name that starts the same is not matched. The
  // directive must be present in the policy.
  const auto start = policy.find(std::string(directive) + " ");
  const auto end = policy.find(';', start);
  // For img-src the source lands just before the semicolon that leads to connect-src. The last
  // directive has no semicolon, so its source goes at the end of the policy.
  policy.insert(end == std::string::npos ? policy.size() : end, " " + source);
}

// "http://127.0.0.1:9000" of "http://127.0.0.1:9000/{z}/{x}/{y}.png" when the
// address is a plain-http loopback one, else "".
std::string loopback_http_origin(const std::string& url) {
  constexpr std::string_view scheme = "http://";
  if (!url.starts_with(scheme)) return "";
  // Without a slash after the host this is npos, and substr then takes the whole address.
  const auto end = url.find('/', scheme.size());
  const std::string origin = url.substr(0, end);
  const std::string_view host = std::string_view(origin).substr(scheme.size());
  // The host must end after the name or go on with a colon, so "localhost.example" does not count
  // as loopback. The comparison is case-sensitive.
  const bool loopback =
      host == "127.0.0.1" || host.starts_with("127.0.0.1:") || host == "localhost" || host.starts_with("localhost:");
  return loopback ? origin : "";
}

}  // namespace

std::string content_security_policy(const std::string& server_origin, const std::string& tile_url) {
  std::string policy = kPolicy;
  // A development server speaks plain http, which "https:" does not cover.
  if (server_origin.starts_with("http://")) {
    add_source(policy, "img-src", server_origin);
    add_source(policy, "connect-src", server_origin);
  }
  // Map tiles come over https; only a test build serves them from loopback.
  if (const auto tiles = loopback_http_origin(tile_url); !tiles.empty()) add_source(policy, "img-src", tiles);
  return policy;
}

HostConfig build_host_config() {
  HostConfig config;
  config.product_name = "Dunvelo Staff";
  config.version = build::kVersion;
  config.app_id = "sd.dunvelo.staff";
  config.server_origin = build::kServerOrigin;
  config.console_scheme = "dunvelo";
  config.console_origin = "dunvelo://localhost";
  // Reads `server_origin` from the configuration, so that field has to be set first.
  config.content_security_policy = content_security_policy(config.server_origin, build::kTileUrl);
  // Takes the label from the window settings, the same value the bridge calls carry as their
  // window, so renaming the window keeps the two in step.
  config.permissions = {
      "dunvelo-staff",
      config.window.label,
      {"token_read", "token_write", "token_clear", "save_file", "app_version", "notification_permission_granted",
       "notification_request_permission", "notification_show", "open_url", "restart_app", "update_check",
       "update_download", "update_install", "resource_close"},
  };
  // An empty setting leaves the list empty instead of adding one blank endpoint.
  if (*build::kUpdateEndpoint) config.update.endpoints = {build::kUpdateEndpoint};
  config.update.public_key = build::kUpdatePublicKey;
  config.update.ca_file = build::kUpdateCaFile;
  return config;
}

}  // namespace dv::config
