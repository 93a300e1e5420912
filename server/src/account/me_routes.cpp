#include "account/own_audit.hpp"
#include "account/password_check.hpp"
#include "account/routes.hpp"
#include "account/session_reply.hpp"
#include "auth/email_change.hpp"
#include "auth/email_links.hpp"
#include "auth/secrets.hpp"
#include "auth/sessions.hpp"
#include "auth/totp.hpp"
#include "auth/two_step.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "rules/bodies.hpp"

namespace dv::account {
namespace {

// Checked and counted like signing in, so a stolen session cannot guess
// the password (or the code) here without limit.
void check_password(http::Context& ctx, PasswordCheck& check, const http::Json& body, const char* field) {
  if (!check.matches(ctx.user().id, body[field].get<std::string>()))
    throw http::Error(422, "WRONG_PASSWORD", {{field, "wrong"}});
}

void require_password(http::Context& ctx, const http::Json& body, const char* field) {
  PasswordCheck check(ctx, ctx.user().email);
  check_password(ctx, check, body, field);
  check.passed();
}

// The user's own sessions all end and a fresh one begins: after a change
// that other devices must not outlive (password, second step).
http::Reply renewed_sole_session(http::Context& ctx) {
  const auto& user_id = ctx.user().id;
  auth::revoke_all_sessions(ctx.db, user_id);
  return login_result(ctx, *auth::find_user(ctx.db, user_id), auth::start_session(ctx.db, user_id));
}

http::Reply me(http::Context& ctx) { return http::data(auth::to_json(ctx.user())); }

http::Reply update_me(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::profile());
  const auto& user = ctx.user();
  // The check and the change in one write transaction: two accounts racing
  // for one address get one success and one `taken`.
  db::Transaction transaction(ctx.db);
  std::map<std::string, std::string> taken;
  if (body.contains("email") && auth::email_taken(ctx.db, body["email"], user.id)) taken["email"] = "taken";
  if (body.contains("phone") && auth::phone_taken(ctx.db, body["phone"], user.id)) taken["phone"] = "taken";
  if (!taken.empty()) throw http::Error(422, "VALIDATION", taken);

  // The current address or the one already waiting asks for nothing new.
  const auto email = body.value("email", user.email);
  const bool new_email = email != user.email && email != user.pending_email;
  if (new_email) {
    if (const auto wait = auth::link_wait(ctx.db, user.id, auth::LinkPurpose::verify); wait > 0)
      throw http::too_many_attempts(wait, ctx.lang);
    auth::request_email_change(ctx.db, user, email, ctx.config.public_origin);
  }
  for (const char* column : {"name", "phone", "locale"})
    if (body.contains(column))
      ctx.db.run(std::string("UPDATE users SET ") + column + " = ? WHERE id = ?", body[column].get<std::string>(),
                 user.id);
  audit_own_change(ctx.db, user, "account.profile");
  auto updated = *auth::find_user(ctx.db, user.id);
  transaction.commit();
  return http::data(auth::to_json(updated));
}

http::Reply delete_me(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::account_delete());
  require_password(ctx, body, "password");
  db::Transaction transaction(ctx.db);  // two admins leaving at once: one is the last
  if (auth::is_last_active_admin(ctx.db, ctx.user())) throw http::Error(409, "LAST_ADMIN");
  auth::revoke_all_sessions(ctx.db, ctx.user().id);
  auth::erase_account(ctx.db, ctx.user().id);
  audit_own_change(ctx.db, ctx.user(), "account.delete");
  const auto uploads = files::forget_files_of(ctx.db, ctx.user().id);
  transaction.commit();
  files::remove_bytes(ctx.config.data_dir, uploads);
  auto reply = http::no_content();
  clear_refresh_cookie(ctx, reply);
  return reply;
}

http::Reply change_password(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::password_change());
  require_password(ctx, body, "current_password");
  db::Transaction transaction(ctx.db);
  auth::set_password(ctx.db, ctx.user().id, body["password"].get<std::string>());
  audit_own_change(ctx.db, ctx.user(), "account.password", {{"password", "changed"}});
  auto reply = renewed_sole_session(ctx);
  transaction.commit();
  return reply;
}

// To the address waiting for confirmation: a new one asked for, else the unconfirmed current one.
http::Reply resend_verification(http::Context& ctx) {
  if (ctx.user().email_verified && !ctx.user().pending_email) throw http::Error(409, "ALREADY_VERIFIED");
  if (const auto wait = auth::link_wait(ctx.db, ctx.user().id, auth::LinkPurpose::verify); wait > 0)
    throw http::too_many_attempts(wait, ctx.lang);
  db::Transaction transaction(ctx.db);
  auth::send_link_mail(ctx.db, ctx.user(), auth::LinkPurpose::verify, ctx.config.public_origin);
  transaction.commit();
  return http::no_content();
}

http::Reply two_step_setup(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::two_step_setup());
  require_password(ctx, body, "password");
  if (ctx.user().two_step) throw http::Error(409, "TWO_STEP_ON");
  db::Transaction transaction(ctx.db);
  const auto key = auth::start_two_step(ctx.db, ctx.keys.two_step, ctx.user().id);
  transaction.commit();
  return http::data({{"secret", key}, {"uri", auth::totp_uri(key, ctx.user().email)}});
}

http::Reply two_step_enable(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::two_step_enable());
  const auto& user = ctx.user();
  if (user.two_step) throw http::Error(409, "TWO_STEP_ON");
  if (!auth::has_pending_two_step(ctx.db, user.id)) throw http::Error(409, "TWO_STEP_NOT_STARTED");
  db::Transaction transaction(ctx.db);
  if (!auth::confirm_two_step(ctx.db, ctx.keys.two_step, user.id, body["code"].get<std::string>(), auth::unix_now()))
    throw http::Error(422, "BAD_CODE", {{"code", "wrong"}});
  audit_own_change(ctx.db, user, "account.two_step");
  auto reply = renewed_sole_session(ctx);
  transaction.commit();
  return reply;
}

http::Reply two_step_disable(http::Context& ctx) {
  const auto body = ctx.valid(rules::bodies::two_step_disable());
  const auto& user = ctx.user();
  if (!user.two_step) throw http::Error(409, "TWO_STEP_OFF");
  PasswordCheck check(ctx, user.email);
  check_password(ctx, check, body, "password");
  if (!auth::accept_two_step_code(ctx.db, ctx.keys.two_step, user.id, body["code"].get<std::string>(),
                                  auth::unix_now()))
    throw http::Error(422, "BAD_CODE", {{"code", "wrong"}});
  check.passed();
  db::Transaction transaction(ctx.db);
  auth::turn_off_two_step(ctx.db, user.id);
  audit_own_change(ctx.db, user, "account.two_step");
  auto updated = *auth::find_user(ctx.db, user.id);
  transaction.commit();
  return http::data(auth::to_json(updated));
}

}  // namespace

void register_me_routes(http::Router& router) {
  // Every signed-in account, whatever its state, manages itself here.
  router.get("/me", http::access::signed_in, me);
  router.patch("/me", http::access::signed_in, update_me);
  router.del("/me", http::access::signed_in, delete_me);
  router.post("/me/password", http::access::signed_in, change_password);
  router.post("/me/email/resend", http::access::signed_in, resend_verification);
  // Setting up a second step is offered to active administrators only;
  // turning it off stays open to whoever has it on.
  router.post("/me/two-step/setup", http::access::admin, two_step_setup);
  router.post("/me/two-step/enable", http::access::admin, two_step_enable);
  router.post("/me/two-step/disable", http::access::signed_in, two_step_disable);
}

}  // namespace dv::account
