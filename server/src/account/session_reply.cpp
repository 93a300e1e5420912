/*
 * Hands the session tokens to a client and finds the refresh token again in a later request.
 * Setting and clearing go through one cookie writer, so name and path stay the same. A token in
 * the body wins over the cookie, whose value is then not looked up.
 */
#include "account/session_reply.hpp"

#include "http/server.hpp"

namespace dv::account {
namespace {

std::string cookie(const http::Context& ctx, const std::string& value, std::int64_t max_age) {
  return std::string(refresh_cookie) + "=" + value + "; Path=" + http::api_prefix +
         "/auth; Max-Age=" + std::to_string(max_age) + "; HttpOnly; SameSite=Strict" +
         (ctx.config.https() ? "; Secure" : "");
}

std::string cookie_value(const std::string& header, std::string_view name) {
  for (size_t start = 0; start < header.size();) {
    auto end = header.find(';', start);
    if (end == std::string::npos) end = header.size();
    auto item = std::string_view(header).substr(start, end - start);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    // The size test guards the index after it, and the '=' test keeps longer names out:
    // `dv_refresh2=x` is passed over, while `a=1; dv_refresh=t` gives `t`.
    if (item.starts_with(name) && item.size() > name.size() && item[name.size()] == '=')
      return std::string(item.substr(name.size() + 1));
    start = end + 1;
  }
  return {};
}

}  // namespace

http::Reply login_result(const http::Context& ctx, const auth::User& user, const auth::Tokens& tokens) {
  auto reply = http::data(
      {{"access_token", tokens.access_token}, {"refresh_token", tokens.refresh_token}, {"user", auth::to_json(user)}});
  reply.headers.emplace_back("Set-Cookie", cookie(ctx, tokens.refresh_token, auth::refresh_token_seconds));
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

std::string presented_refresh_token(const http::Context& ctx, const http::Json& body) {
  auto given = body.value("refresh_token", std::string());
  return given.empty() ? cookie_value(ctx.header("Cookie"), refresh_cookie) : given;
}

// Max-Age=0 makes the browser drop the cookie, which works only because the path matches the one
// it was set with.
void clear_refresh_cookie(const http::Context& ctx, http::Reply& reply) {
  reply.headers.emplace_back("Set-Cookie", cookie(ctx, "", 0));
}

}  // namespace dv::account
