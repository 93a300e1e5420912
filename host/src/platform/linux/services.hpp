/*
 * Implements the platform interfaces for Linux as final classes, to be used through their base
 * types. The service and application names are set at construction, while the dialog and the shell
 * keep no state between calls. ThisProcess holds the program path and arguments as members and
 * hands out copies, so a caller cannot change what it stores.
 */
#pragma once
// The desktop services of the Linux backend.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/credential_store.hpp"
#include "platform/notifier.hpp"
#include "platform/process.hpp"
#include "platform/save_dialog.hpp"
#include "platform/shell.hpp"

namespace dv::platform::linux_gtk {

// Generic credentials as items of the Secret Service (the desktop keyring).
class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::string service) : service_(std::move(service)) {}
  std::uint32_t write(const GenericCredential& credential) override;
  std::uint32_t read(const std::string& target_name, std::vector<std::uint8_t>& secret) override;
  std::uint32_t remove(const std::string& target_name) override;

 private:
  std::string service_;
};

class NativeSaveDialog final : public SaveDialog {
 public:
  std::optional<std::filesystem::path> ask_save_path(const std::string& suggested_name) override;
};

class DesktopNotifier final : public Notifier {
 public:
  explicit DesktopNotifier(std::string app_name) : app_name_(std::move(app_name)) {}
  void show(const std::string& title, const std::string& body) override;

 private:
  std::string app_name_;
};

// A non-empty parameters string is refused before target is looked at; otherwise GLib's error text
// comes back as the failure reason.
class DesktopShell final : public Shell {
 public:
  std::optional<std::string> open(const std::string& target, const std::string& parameters) override;
};

class ThisProcess final : public Process {
 public:
  // Call before the toolkit has seen argv: it removes its own options.
  ThisProcess(int argc, char** argv);
  std::filesystem::path executable_path() const override { return executable_; }
  std::vector<std::string> arguments() const override { return arguments_; }
  [[noreturn]] void restart() override;
  [[noreturn]] void exit(int code) override;

 private:
  std::filesystem::path executable_;
  std::vector<std::string> arguments_;
};

}  // namespace dv::platform::linux_gtk
