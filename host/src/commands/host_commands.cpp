/*
 * Fills the registry with the commands the page can call and ties them to the host's services.
 * Each entry works in two steps: the outer lambda decodes the arguments and returns a task, and
 * the task does the work and yields the reply, so bad arguments are reported before a service is
 * used. State that lasts between calls sits in objects shared by the closures, such as the updater
 * and the token store, or in the resource table under numeric ids. The update and file-saving
 * commands run on workers, the others on the main thread.
 */
#include "commands/host_commands.hpp"

#include <filesystem>
#include <memory>

#include "commands/open_url.hpp"
#include "commands/save_file.hpp"
#include "commands/token_store.hpp"
#include "update/installer.hpp"
#include "update/target.hpp"
#include "update/update_error.hpp"
#include "update/updater.hpp"

namespace dv::commands {

namespace {

using bridge::Args;
using bridge::Command;
using bridge::Outcome;
using bridge::Runs;
using bridge::Task;

// Presence decides, not content: nullopt resolves with null, while a present text rejects, even if
// it is empty.
Outcome from_error(const std::optional<std::string>& error) {
  return error ? Outcome::reject(*error) : Outcome::resolve();
}

void register_notifications(bridge::Registry& registry, Services& s) {
  // The host shows notifications without asking, as the system does for it.
  registry.add("notification_permission_granted",
               {Runs::on_main_thread, [](const Args&) -> Task { return [] { return Outcome::resolve(true); }; }});
  // Answers with a state name where the command above answers with a boolean; the page's
  // requestPermission() passes "granted" through unchanged.
  registry.add("notification_request_permission",
               {Runs::on_main_thread, [](const Args&) -> Task { return [] { return Outcome::resolve("granted"); }; }});
  registry.add("notification_show", {Runs::on_main_thread, [&s](const Args& args) -> Task {
                                       const auto options = args.object("options");
                                       // Reads one optional text field. A missing or null field
                                       // counts as empty, and another type fails the whole call.
                                       // The helper refers to args, so it may only be used before
                                       // the outer lambda returns.
                                       const auto text = [&](const char* key) -> std::string {
                                         const auto it = options.find(key);
                                         if (it == options.end() || it->is_null()) return {};
                                         if (!it->is_string())
                                           args.fail("options", std::string("`") + key + "` must be a string");
                                         return it->get<std::string>();
                                       };
                                       // Both texts are read in the capture list, that is, during
                                       // decoding. The task owns the results and needs nothing
                                       // from args when it runs.
                                       return [&s, title = text("title"), body = text("body")] {
                                         s.notifier.show(title, body);
                                         return Outcome::resolve();
                                       };
                                     }});
}

void register_url_opener(bridge::Registry& registry, Services& s) {
  registry.add("open_url", {Runs::on_main_thread, [&s](const Args& args) -> Task {
                              // Not const, so that the capture below can move the text into the
                              // task instead of copying it.
                              auto url = args.string("url");
                              // Choosing the program would let the page run any program.
                              if (args.optional_string("with"))
                                args.fail("with", "opening with a chosen program is not allowed");
                              return [&s, url = std::move(url)] {
                                // The check sits right before the open, so a refused URL never
                                // reaches the shell. The refusal is an ordinary rejected outcome
                                // with its own text, not an argument error.
                                if (const auto refusal = refuse_url(url)) return Outcome::reject(*refusal);
                                return from_error(s.shell.open(url, {}));
                              };
                            }});
}

void register_restart(bridge::Registry& registry, Services& s) {
  registry.add("restart_app", {Runs::on_main_thread, [&s](const Args&) -> Task {
                                 return [&s] {
                                   s.process.restart();
                                   return Outcome::resolve();  // not reached
                                 };
                               }});
}

void register_self_update(bridge::Registry& registry, Services& s) {
  // Checking and downloading share this one updater. It is held by shared_ptr because the tasks
  // are stored in std::function, which needs copyable closures, and it lives as long as a closure
  // still holds it.
  auto updater =
      std::make_shared<update::Updater>(s.config.update, s.config.version, update::current_target_keys(), s.http);
  registry.add("update_check", {Runs::on_worker, [&s, updater](const Args&) -> Task {
                                  return [&s, updater] {
#ifndef _WIN32
                                    // An install that could only fail is not offered.
                                    if (!update::can_replace_program(s.process.executable_path()))
                                      return Outcome::resolve();
#endif
                                    auto found = updater->check();
                                    // Finding no update resolves with null, the same answer as for
                                    // a program that cannot be replaced, so the page cannot tell
                                    // the two apart.
                                    if (!found) return Outcome::resolve();
                                    // The found update stays in the host and the page gets its id
                                    // inside the record. That id is what update_download takes as
                                    // "rid" and update_install as "updateRid".
                                    const auto rid = s.resources.add(found);
                                    return Outcome::resolve(update::update_record(rid, *found));
                                  };
                                }});
  // Second step of an update: takes the id from update_check, reports progress through the page's
  // channel and answers with a new id for the downloaded bytes.
  registry.add("update_download", {Runs::on_worker, [&s, updater](const Args& args) -> Task {
                                     const auto channel = args.channel("onEvent");
                                     const auto rid = args.id("rid");
                                     return [&s, updater, channel, rid] {
                                       // The shared pointer keeps the found update alive for the
                                       // whole download, even if the page closes its id meanwhile.
                                       // An unknown id, or one of another kind of object, gives
                                       // null here.
                                       const auto found = s.resources.get<update::FoundUpdate>(rid);
                                       if (!found)
                                         return Outcome::reject("no update with resource id " + std::to_string(rid));
                                       auto downloaded = std::make_shared<update::DownloadedBytes>();
                                       downloaded->bytes = updater->download(
                                           *found, [&](nlohmann::json event) { channel.send(std::move(event)); });
                                       // Only the id goes back to the page; the bytes stay in host
                                       // memory under it for update_install to fetch.
                                       return Outcome::resolve(s.resources.add(downloaded));
                                     };
                                   }});
  // Last step of an update, needing the ids from both earlier ones. If the check answered with id
  // 1 and the download with id 2, the page passes updateRid 1 and bytesRid 2.
  registry.add("update_install", {Runs::on_worker, [&s](const Args& args) -> Task {
                                    const auto update_rid = args.id("updateRid");
                                    const auto bytes_rid = args.id("bytesRid");
                                    // An update started from the console must come back in the new version.
                                    const bool restart = args.optional_bool("restartAfterInstall").value_or(true);
                                    return [&s, update_rid, bytes_rid, restart] {
                                      const auto downloaded = s.resources.get<update::DownloadedBytes>(bytes_rid);
                                      // The found update is looked up only to confirm that its id
                                      // is valid; the install works from the bytes. Since the
                                      // lookup is by type, passing the two ids in swapped order is
                                      // rejected too.
                                      if (!s.resources.get<update::FoundUpdate>(update_rid) || !downloaded)
                                        return Outcome::reject("no downloaded update with these resource ids");
#ifdef _WIN32
                                      // Here the restart choice is handed to the installer step,
                                      // whereas the other branch restarts the process itself.
                                      update::install_windows(update::recognise_installer(downloaded->bytes),
                                                              s.config.update, restart, s.shell, s.process,
                                                              std::filesystem::temp_directory_path());
#else
                   // The restart must come after the replacement, or the old program would start
                   // again. If the replacement throws, the restart is skipped. With restart false
                   // the call resolves and the running process carries on.
                   update::install_linux(downloaded->bytes, s.process.executable_path());
                   if (restart) s.process.restart();
#endif
                                      return Outcome::resolve();
                                    };
                                  }});
}

// The three token commands share one store object through the shared_ptr in their closures. All of
// them run on the main thread, so they do not run in parallel with each other.
void register_own_commands(bridge::Registry& registry, Services& s) {
  auto tokens = std::make_shared<TokenStore>(s.credentials, s.config.app_id,
                                             s.config.product_name + " token store " + s.config.version);
  registry.add("token_read", {Runs::on_main_thread, [tokens](const Args&) -> Task {
                                return [tokens] {
                                  const auto token = tokens->read();
                                  // A missing token and a failed read both arrive as null, because
                                  // the store's read() reports no reason.
                                  return Outcome::resolve(token ? nlohmann::json(*token) : nlohmann::json());
                                };
                              }});
  registry.add("token_write", {Runs::on_main_thread, [tokens](const Args& args) -> Task {
                                 // The token is moved into write(), which wipes it.
                                 return [tokens, value = args.string("value")]() mutable {
                                   // Moving out of the captured value is why the lambda is
                                   // mutable. It also makes the task good for one run only: a
                                   // second run could no longer rely on the token being there.
                                   return from_error(tokens->write(std::move(value)));
                                 };
                               }});
  registry.add("token_clear", {Runs::on_main_thread, [tokens](const Args&) -> Task {
                                 return [tokens] { return from_error(tokens->clear()); };
                               }});
  // Must stay on a worker: save_file waits for the dialog and then for the write, which would
  // block the main thread for as long as the user takes to choose.
  registry.add("save_file", {Runs::on_worker, [&s](const Args& args) -> Task {
                               return [&s, name = args.string("name"), bytes = args.bytes("bytes")] {
                                 return save_file(s.save_dialog, name, bytes);
                               };
                             }});
}

}  // namespace

// Tasks keep a reference to the services and use it on later calls, long after this function has
// returned.
void register_host_commands(bridge::Registry& registry, Services& services) {
  register_notifications(registry, services);
  register_url_opener(registry, services);
  register_restart(registry, services);
  register_self_update(registry, services);
  register_own_commands(registry, services);
  registry.add("app_version", {Runs::on_main_thread, [&services](const Args&) -> Task {
                                 return [&services] { return Outcome::resolve(services.config.version); };
                               }});
  // Lets the page release objects it holds by id, such as a found update or its downloaded bytes.
  // A task already using the object keeps it alive through its own shared pointer.
  registry.add("resource_close", {Runs::on_main_thread, [&services](const Args& args) -> Task {
                                    return [&services, rid = args.id("rid")] {
                                      if (!services.resources.close(rid))
                                        return Outcome::reject("no resource with id " + std::to_string(rid));
                                      return Outcome::resolve();
                                    };
                                  }});
}

}  // namespace dv::commands
