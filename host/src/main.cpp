// Start-up order of the Staff Host: bridge key, configuration on a big-stack
// thread, services and commands, then the window and its event loop.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <nlohmann/json.hpp>

#include "bridge/dispatcher.hpp"
#include "bridge/key.hpp"
#include "bridge/page_scripts.hpp"
#include "bridge/registry.hpp"
#include "bridge/resources.hpp"
#include "commands/host_commands.hpp"
#include "config/host_config.hpp"
#include "content/serve.hpp"
#include "dv_build_settings.hpp"
#include "platform/linux/main_thread.hpp"
#include "platform/linux/services.hpp"
#include "platform/linux/startup_marks.hpp"
#include "platform/window.hpp"
#include "update/curl_http_client.hpp"

namespace {

using namespace dv;

constexpr std::size_t kStartupStack = 8 * 1024 * 1024;

// The configuration is large enough to need more than the default stack.
config::HostConfig build_config_on_startup_thread() {
  config::HostConfig config;
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kStartupStack) != 0 ||
      pthread_create(
          &thread, &attributes,
          [](void* out) -> void* {
            try {
              *static_cast<config::HostConfig*>(out) = config::build_host_config();
              content::console_table();
            } catch (const std::exception& error) {
              std::fprintf(stderr, "building the host configuration failed: %s\n", error.what());
              std::_Exit(101);
            } catch (...) {
              std::fputs("building the host configuration failed\n", stderr);
              std::_Exit(101);
            }
            return nullptr;
          },
          &config) != 0) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    std::exit(101);
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return config;
}

platform::WindowSettings window_settings(const config::HostConfig& config, const std::string& key) {
  return {.title = config.window.title,
          .width = config.window.width,
          .height = config.window.height,
          .min_width = config.window.min_width,
          .min_height = config.window.min_height,
          .app_id = config.app_id,
          .scheme = config.console_scheme,
          .start_url = config.console_origin + "/index.html",
          .bridge_name = bridge::kMessageHandler,
          .page_scripts = bridge::page_scripts(key)};
}

}  // namespace

int main(int argc, char** argv) {
  platform::linux_gtk::mark_startup("main entered");
  // Before the toolkit sees argv: a restart repeats the arguments as given.
  platform::linux_gtk::ThisProcess process(argc, argv);

  const std::string key = bridge::make_bridge_key();

  const config::HostConfig config = build_config_on_startup_thread();
  platform::linux_gtk::mark_startup("configuration built");

  platform::linux_gtk::DesktopNotifier notifier(config.product_name);
  platform::linux_gtk::DesktopShell shell;
  platform::linux_gtk::NativeSaveDialog save_dialog;
  update::CurlHttpClient http(build::kUpdateCaFile);
  bridge::Resources resources;
  platform::linux_gtk::SecretServiceStore credentials(config.app_id);
  commands::Services services{config, credentials, save_dialog, notifier, shell, process, http, resources};
  // The commands take their settings (app id, version, update settings) as
  // they are registered, so this follows the configuration.
  bridge::Registry registry;
  commands::register_host_commands(registry, services);

  if (!platform::init_display(argc, argv, config.app_id)) {
    std::fputs("the app could not start\n", stderr);
    return 101;
  }

  bridge::Dispatcher dispatcher(
      key, config.console_origin, config.permissions, std::move(registry),
      {.post = platform::linux_gtk::post_to_main, .run_script = platform::run_script_in_page});

  const content::ServeSettings serve_settings{.policy = config.content_security_policy,
                                              .console_origin = config.console_origin};
  auto serve_console = [&](const std::string& target) {
    content::Response answer = content::serve(content::console_table(), serve_settings, target);
    return platform::PageResponse{.status = answer.status,
                                  .content_type = std::move(answer.content_type),
                                  .headers = std::move(answer.headers),
                                  .body = std::move(answer.body)};
  };
  auto call_bridge = [&](const std::string& origin, const std::string& message, platform::BridgeReply reply) {
    dispatcher.handle({.window = config.window.label, .origin = origin}, nlohmann::json::parse(message, nullptr, false),
                      std::move(reply));
  };

  platform::run_window(window_settings(config, key), serve_console, call_bridge);
  // Closing the window ends the process, also while commands still wait (an
  // open save dialog, a download): their workers are not waited for.
  process.exit(0);
}
