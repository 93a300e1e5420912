#include "users/routes.hpp"

#include "auth/email_links.hpp"
#include "auth/sessions.hpp"
#include "auth/throttle.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "platform/audit.hpp"
#include "platform/edit_versions.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "rules/text.hpp"
#include "users/actions.hpp"
#include "users/notices.hpp"
#include "users/profiles.hpp"
#include "users/records.hpp"

namespace dv::users {
namespace {

using http::Json;

http::Reply list(http::Context& ctx) {
  const http::Paging paging = ctx.paging(20, 100);
  ListFilter filter;
  filter.role = http::query_choice(ctx, "role", rules::enums::roles);
  filter.status = http::query_choice(ctx, "status", rules::enums::account_states);
  filter.organization_type = http::query_choice(ctx, "organization_type", rules::enums::organization_types);
  filter.q = ctx.query("q");
  return http::paged_rows(ctx.db, paging, account_list_sql(filter), account_json);
}

// Accounts keep no status history; the table has no updated_at.
constexpr platform::StatusTable statuses{"users", "USER_STATE", std::nullopt, false, "deleted_at IS NULL"};

// Judged and written in one write transaction: of two staff acting at once
// one wins and the other gets 409 USER_STATE. Approval clears the reason of
// the old state.
http::Reply move_account(http::Context& ctx, Action move) {
  const Json body = ctx.valid(move == Action::approve ? rules::bodies::decision() : rules::bodies::reasoned_decision());
  const std::string reason = body.value("reason", "");
  const MoveRule& rule = *move_rule(move);
  return platform::act<AccountFlow>(ctx, move, [&](const auth::User& staff, const auth::User& target) {
    platform::refuse_stale(ctx.db, "users", target.id, body);
    const std::optional<std::string> stored_reason =
        move == Action::approve ? std::nullopt : std::optional<std::string>(reason);
    platform::move_status(ctx.db, statuses, target.id, target.status, rule.to, staff.id);
    ctx.db.run("UPDATE users SET status_reason = ? WHERE id = ?", stored_reason, target.id);
    // A stopped account loses its sessions at once, not when the access token expires.
    if (move != Action::approve) auth::revoke_all_sessions(ctx.db, target.id);

    Json changes = {{"status", {target.status, rule.to}}};
    if (stored_reason) changes["reason"] = reason;
    platform::audit(ctx.db, staff.id, "user." + std::string(rule.action), subject_type, target.id, changes);
    tell_moved(ctx.db, target.id, move, reason);
  });
}

http::Reply approve(http::Context& ctx) { return move_account(ctx, Action::approve); }
http::Reply reject(http::Context& ctx) { return move_account(ctx, Action::reject); }
http::Reply suspend(http::Context& ctx) { return move_account(ctx, Action::suspend); }

// The temporary password lives only in this answer and as a hash: it is
// neither logged nor audited, and the answer is not to be cached.
http::Reply reset_password(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  const std::string password = temporary_password();
  auto reply =
      platform::act<AccountFlow>(ctx, Action::reset_password, [&](const auth::User& staff, const auth::User& target) {
        auth::set_password(ctx.db, target.id, password);
        auth::revoke_all_sessions(ctx.db, target.id);
        auth::clear_sign_in_failures(ctx.db, target.email);
        platform::audit(ctx.db, staff.id, "user.reset_password", subject_type, target.id);
        return http::data({{"temporary_password", password}});
      });
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

// Staff change an organization's type only. Name, phone, e-mail and role
// are not changed here: a role change would hand out rights, and an address
// is changed by its owner through a mailed link.
http::Reply change(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::user_change());
  for (const auto& member : body.items())
    if (member.key() != "organization_type" && member.key() != "version")
      http::refuse_field(member.key(), "invalid_value");
  if (!body.contains("organization_type")) http::refuse_field("organization_type", "required");
  const std::string type = body.at("organization_type");

  return platform::act<AccountFlow>(ctx, Action::change, [&](const auth::User& staff, const auth::User& target) {
    platform::refuse_stale(ctx.db, "users", target.id, body);
    if (target.role != "organization") http::refuse_field("organization_type", "invalid_value");
    const std::string before = target.organization_type.value_or("organization");
    if (before != type || !target.organization_type) {
      ctx.db.run("UPDATE users SET organization_type = ? WHERE id = ?", type, target.id);
      platform::audit(
          ctx.db, staff.id, "user.type", subject_type, target.id,
          {{"organization_type", {target.organization_type ? Json(*target.organization_type) : Json(nullptr), type}}});
    }
  });
}

// Accounts made by staff start active, with their e-mail address still to
// be confirmed through the mailed link, as at registration: staff confirmed
// the person by phone, not that the typed address is theirs.
http::Reply create(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::user_create());
  const std::string role = body.at("role");
  if (!may_create(ctx.user(), role)) throw http::Error(403, "FORBIDDEN");
  const bool organization = role == "organization";
  auth::NewUser user;
  user.name = body.at("name");
  user.email = body.at("email");
  user.phone = body.at("phone").get<std::string>();
  user.role = role;
  if (organization) user.organization_type = body.value("organization_type", std::string("organization"));
  user.status = "active";
  user.password = body.at("password");

  db::Transaction transaction(ctx.db);
  std::map<std::string, std::string> taken;
  if (auth::email_taken(ctx.db, user.email, "")) taken.emplace("email", "taken");
  if (auth::phone_taken(ctx.db, *user.phone, "")) taken.emplace("phone", "taken");
  if (!taken.empty()) throw http::Error(422, "VALIDATION", std::move(taken));
  const std::string id = auth::create_user(ctx.db, user);
  if (organization) set_organization_name(ctx.db, id, body.at("organization_name").get<std::string>());
  platform::audit(
      ctx.db, ctx.user().id, "user.create", subject_type, id,
      {{"role", role}, {"organization_type", user.organization_type ? Json(*user.organization_type) : Json(nullptr)}});
  auth::send_link_mail(ctx.db, *auth::find_user(ctx.db, id), auth::LinkPurpose::verify, ctx.config.public_origin);
  Json row = account_record(ctx.db, id);
  transaction.commit();
  return http::data(std::move(row), 201);
}

}  // namespace

std::int64_t count_listed(db::Connection& db, const ListFilter& filter) {
  return http::count_of(db, account_list_sql(filter));
}

void register_routes(http::Router& router) {
  router.get("/users", http::access::staff, list);
  router.post("/users", http::access::staff, create);
  router.patch("/users/{id}", http::access::staff, change);
  router.post("/users/{id}/approve", http::access::staff, approve);
  router.post("/users/{id}/reject", http::access::staff, reject);
  router.post("/users/{id}/suspend", http::access::staff, suspend);
  router.post("/users/{id}/reset-password", http::access::staff, reset_password);
}

}  // namespace dv::users
