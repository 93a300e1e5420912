#pragma once
// The answer that starts or renews a session: `data` with access_token,
// refresh_token and user, plus the refresh token as an HttpOnly cookie for
// browsers (path /api/v1/auth, SameSite=Strict, Secure behind https).
#include <string>

#include "auth/sessions.hpp"
#include "http/context.hpp"
#include "http/reply.hpp"

namespace dv::account {

inline constexpr const char* refresh_cookie = "dv_refresh";

http::Reply login_result(const http::Context& ctx, const auth::User& user, const auth::Tokens& tokens);
// The refresh token of the body when given, else of the cookie; "" for none.
std::string presented_refresh_token(const http::Context& ctx, const http::Json& body);
void clear_refresh_cookie(const http::Context& ctx, http::Reply& reply);

}  // namespace dv::account
