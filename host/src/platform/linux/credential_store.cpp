// Each credential is one keyring item keyed by service (the app id) and target
// name, labelled with its comment; its secret is the blob exactly as the core gives it (UTF-16LE for the
// token), stored as a binary value of type application/octet-stream.
#include <libsecret/secret.h>

#include <cstring>

#include "platform/linux/services.hpp"

namespace dv::platform::linux_gtk {
namespace {

const SecretSchema* credential_schema() {
  static const SecretSchema schema = {"org.dunvelo.GenericCredential",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// The core speaks Windows error codes: a keyring that cannot be reached or is
// locked is "no logon session"; anything else a general failure.
std::uint32_t code_for(GError* error) {
  constexpr std::uint32_t general_failure = 31;  // ERROR_GEN_FAILURE
  bool unreachable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                     (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED);
  g_error_free(error);
  return unreachable ? store_error::no_such_logon_session : general_failure;
}

}  // namespace

std::uint32_t SecretServiceStore::write(const GenericCredential& credential) {
  // The value's buffer is ours, so it is wiped before it is freed.
  auto* copy = static_cast<gchar*>(g_malloc0(credential.secret.size() + 1));
  std::memcpy(copy, credential.secret.data(), credential.secret.size());
  auto size = static_cast<gssize>(credential.secret.size());
  SecretValue* value = secret_value_new_full(
      copy, size, "application/octet-stream", +[](gpointer data) { g_free(data); });

  GError* error = nullptr;
  gboolean stored = secret_password_store_binary_sync(
      credential_schema(), SECRET_COLLECTION_DEFAULT, credential.comment.c_str(), value, nullptr, &error, "service",
      service_.c_str(), "target", credential.target_name.c_str(), "user", credential.user_name.c_str(), nullptr);
  std::memset(copy, 0, credential.secret.size());
  secret_value_unref(value);
  if (!stored) return error != nullptr ? code_for(error) : store_error::no_such_logon_session;
  return store_error::none;
}

std::uint32_t SecretServiceStore::read(const std::string& target_name, std::vector<std::uint8_t>& secret) {
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(credential_schema(), nullptr, &error, "service",
                                                          service_.c_str(), "target", target_name.c_str(), nullptr);
  if (error != nullptr) return code_for(error);
  if (value == nullptr) return store_error::not_found;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  secret.assign(reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + length);
  secret_value_unref(value);
  return store_error::none;
}

std::uint32_t SecretServiceStore::remove(const std::string& target_name) {
  GError* error = nullptr;
  gboolean removed = secret_password_clear_sync(credential_schema(), nullptr, &error, "service", service_.c_str(),
                                                "target", target_name.c_str(), nullptr);
  if (error != nullptr) return code_for(error);
  return removed ? store_error::none : store_error::not_found;
}

}  // namespace dv::platform::linux_gtk
