#include <chrono>
#include <thread>

#include "account/own_audit.hpp"
#include "account/password_check.hpp"
#include "account/routes.hpp"
#include "account/session_reply.hpp"
#include "auth/email_change.hpp"
#include "auth/email_links.hpp"
#include "auth/secrets.hpp"
#include "auth/sessions.hpp"
#include "auth/throttle.hpp"
#include "auth/two_step.hpp"
#include "http/error.hpp"
#include "rules/bodies.hpp"

namespace dv::account {
namespace {

// Until the password and, when on, the second step both hold, the attempt
// counts as a failure.
http::Reply login(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::login());
  const auto email = body["email"].get<std::string>();
  PasswordCheck check(ctx, email);
  const auto user = auth::find_user_by_email(ctx.db, email);
  if (!check.matches(user ? std::optional(user->id) : std::nullopt, body["password"].get<std::string>()))
    throw http::Error(422, "BAD_CREDENTIALS");
  if (user->two_step) {
    if (!body.contains("code")) throw http::Error(422, "CODE_REQUIRED", {{"code", "required"}});
    if (!auth::accept_two_step_code(ctx.db, ctx.keys.two_step, user->id, body["code"].get<std::string>(),
                                    auth::unix_now()))
      throw http::Error(422, "BAD_CODE", {{"code", "wrong"}});
  }
  check.passed();
  auth::clear_sign_in_failures(ctx.db, email);
  return login_result(ctx, *user, auth::start_session(ctx.db, user->id));
}

// A renewal through the cookie keeps the new token in the cookie only, out
// of reach of the page's scripts; one through the body gets it in the body.
http::Reply refresh(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::refresh());
  const auto token = presented_refresh_token(ctx, body);
  const auto renewed = token.empty() ? std::nullopt : auth::renew(ctx.db, token);
  if (!renewed) throw http::Error(401, "SESSION_EXPIRED");
  auto reply = login_result(ctx, renewed->user, renewed->tokens);
  if (body.value("refresh_token", std::string()).empty()) reply.body["data"].erase("refresh_token");
  return reply;
}

// Ends the session of the refresh token and of the access token, whichever came.
http::Reply logout(http::Context& ctx) {
  const auto token = presented_refresh_token(ctx, ctx.valid(rules::bodies::refresh()));
  if (!token.empty()) auth::revoke_by_refresh_token(ctx.db, token);
  if (ctx.principal) auth::revoke_session(ctx.db, ctx.principal->session_id);
  auto reply = http::no_content();
  clear_refresh_cookie(ctx, reply);
  return reply;
}

// Mailing a link costs more than finding no account; every answer waits
// until this long after the request, so its time does not tell either.
constexpr auto forgot_answer_time = std::chrono::milliseconds(20);

// The same answer whether or not an account has the address. Only a
// confirmed address gets a link: nobody has shown an unconfirmed one is theirs.
http::Reply password_forgot(http::Context& ctx) {
  const auto answer_at = std::chrono::steady_clock::now() + forgot_answer_time;
  const auto body = ctx.valid(rules::bodies::password_forgot());
  auto user = auth::find_user_by_email(ctx.db, body["email"].get<std::string>());
  if (user && user->email_verified && auth::link_wait(ctx.db, user->id, auth::LinkPurpose::reset) == 0)
    auth::send_link_mail(ctx.db, *user, auth::LinkPurpose::reset, ctx.config.public_origin);
  std::this_thread::sleep_until(answer_at);
  return http::no_content();
}

http::Reply password_reset(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::password_reset());
  db::Transaction transaction(ctx.db);
  const auto link = auth::use_link(ctx.db, auth::LinkPurpose::reset, body["token"].get<std::string>());
  if (!link) throw http::Error(422, "LINK_INVALID", {{"token", "invalid"}});
  const auth::User before = *auth::find_user(ctx.db, link->user_id);
  auth::set_password(ctx.db, link->user_id, body["password"].get<std::string>());
  audit_own_change(ctx.db, before, "account.password_reset", {{"password", "changed"}});
  auth::revoke_all_sessions(ctx.db, link->user_id);
  auth::clear_sign_in_failures(ctx.db, link->email);
  transaction.commit();
  return http::no_content();
}

http::Reply email_verify(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::email_verify());
  db::Transaction transaction(ctx.db);  // the link is spent only together with the confirmation
  const auto link = auth::use_link(ctx.db, auth::LinkPurpose::verify, body.value("token", std::string()));
  if (!link) throw http::Error(422, "LINK_INVALID", {{"token", "invalid"}});
  const auth::User before = *auth::find_user(ctx.db, link->user_id);
  if (!auth::confirm_email(ctx.db, link->user_id, link->email)) throw http::Error(409, "EMAIL_TAKEN");
  audit_own_change(ctx.db, before, "account.email");
  transaction.commit();
  return http::no_content();
}

}  // namespace

void register_auth_routes(http::Router& router) {
  router.post("/auth/login", http::access::anyone, login);
  router.post("/auth/refresh", http::access::anyone, refresh);
  router.post("/auth/logout", http::access::anyone, logout);
  router.post("/auth/password/forgot", http::access::anyone, password_forgot);
  router.post("/auth/password/reset", http::access::anyone, password_reset);
  router.post("/auth/email/verify", http::access::anyone, email_verify);
}

}  // namespace dv::account
