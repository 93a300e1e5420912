#include "platform/routes.hpp"

#include "platform/settings.hpp"

namespace dv::platform {
namespace {

http::Reply app_version(http::Context& ctx) {
  http::Json versions = http::Json::object();
  for (const char* client : {"windows", "android", "ios"})
    versions[client] = setting(ctx.db, std::string("min_") + client).value_or("0.0.0");
  return http::data(versions);
}

http::Reply session_settings(http::Context& ctx) {
  return http::data({{"idle_minutes", setting(ctx.db, "idle_minutes").value_or(15)}});
}

}  // namespace

void register_routes(http::Router& router) {
  // Clients learn the oldest version from here, so it answers any version.
  router.get("/app-version", http::access::anyone, app_version).any_app_version = true;
  router.get("/settings/session", http::access::signed_in, session_settings);
}

}  // namespace dv::platform
