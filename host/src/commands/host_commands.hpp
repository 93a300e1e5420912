#pragma once
// Registers every command the console may call, in start-up order:
// notifications, URL opener, process restart, self-update, then the host's
// own four (tokens, save_file), plus app_version and resource_close.
#include "bridge/registry.hpp"
#include "bridge/resources.hpp"
#include "config/host_config.hpp"
#include "platform/credential_store.hpp"
#include "platform/notifier.hpp"
#include "platform/process.hpp"
#include "platform/save_dialog.hpp"
#include "platform/shell.hpp"
#include "update/http_client.hpp"

namespace dv::commands {

struct Services {
  const config::HostConfig& config;
  platform::CredentialStore& credentials;
  platform::SaveDialog& save_dialog;
  platform::Notifier& notifier;
  platform::Shell& shell;
  platform::Process& process;
  update::HttpClient& http;
  bridge::Resources& resources;
};

// `services` must outlive the registry's commands.
void register_host_commands(bridge::Registry& registry, Services& services);

}  // namespace dv::commands
