#pragma once
// Build-time configuration of the host; nothing is read at run time.
#include <string>
#include <vector>

#include "bridge/permissions.hpp"

namespace dv::config {

// The one window; everything not listed keeps the system's default
// (resizable, decorated, visible and focused, placed by the system).
struct WindowSettings {
  std::string label = "main";
  std::string title = "Dunvelo";
  int width = 1280, height = 800;         // initial inner size, logical px
  int min_width = 900, min_height = 600;  // no maximum
};

enum class InstallMode { passive, basic_ui, quiet };

struct UpdateSettings {
  std::vector<std::string> endpoints;
  std::string public_key;  // Base64 of a minisign public-key file
  InstallMode install_mode = InstallMode::passive;
  std::vector<std::string> installer_args;
  std::string ca_file;  // extra trusted CA (test builds only); empty: system
};

struct HostConfig {
  std::string product_name;
  std::string version;
  std::string app_id;  // credential service name, data folder name
  std::string server_origin;
  std::string console_origin;  // origin of the console's custom scheme
  std::string console_scheme;
  std::string content_security_policy;  // without script-src
  WindowSettings window;
  bridge::PermissionSet permissions;
  UpdateSettings update;
};

// The 163-character policy; an http server origin (development) is added to
// connect-src and img-src, and a loopback http map tile address (test
// builds) to img-src.
std::string content_security_policy(const std::string& server_origin, const std::string& tile_url = "");

HostConfig build_host_config();

}  // namespace dv::config
