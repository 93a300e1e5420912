#include "users/routes.hpp"

#include "auth/email_links.hpp"
#include "auth/sessions.hpp"
#include "auth/throttle.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "notifications/notify.hpp"
#include "platform/audit.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "rules/text.hpp"
#include "users/actions.hpp"
#include "users/profiles.hpp"
#include "users/search.hpp"

namespace dv::users {
namespace {

using http::Json;
constexpr std::string_view subject_type = "user";

Json optional_text(const db::Statement& row, int column) {
  return row.is_null(column) ? Json(nullptr) : Json(row.text(column));
}

// One account as the list shows it; the actions answer with the same row.
const std::string row_columns =
    "SELECT u.id, u.name, u.organization_name, u.phone, u.email, u.role, u.organization_type, u.status, "
    "p.delivery_category, p.licence_file_id, s.company_name, u.status_reason";
const std::string row_joins =
    " FROM users u LEFT JOIN driver_profiles p ON p.user_id = u.id "
    "LEFT JOIN supplier_profiles s ON s.user_id = u.id WHERE u.deleted_at IS NULL";

Json row_json(const db::Statement& row) {
  Json user = {{"id", row.text(0)},
               {"name", row.text(1)},
               {"organization_name", optional_text(row, 2)},
               {"phone", optional_text(row, 3)},
               {"email", optional_text(row, 4)},
               {"role", row.text(5)},
               {"organization_type", optional_text(row, 6)},
               {"status", row.text(7)},
               {"status_reason", optional_text(row, 11)}};
  if (row.text(5) == "driver")
    user["driver"] = {{"delivery_category", optional_text(row, 8)}, {"licence_file_id", optional_text(row, 9)}};
  if (row.text(5) == "supplier" && !row.is_null(10)) user["supplier"] = {{"company_name", row.text(10)}};
  return user;
}

Json user_row(db::Connection& db, const std::string& id) {
  auto row = db.query(row_columns + row_joins + " AND u.id = ?", id);
  if (!row.step()) throw http::Error(404, "NOT_FOUND");
  return row_json(row);
}

// The list's filter: role, status, organization type and a search, each
// left out when empty.
auto user_list_sql(const ListFilter& filter) {
  const std::string q(rules::text::trim(filter.q));
  const std::string where =
      row_joins +
      " AND (?1 = '' OR u.role = ?1) AND (?2 = '' OR u.status = ?2) AND (?3 = '' OR u.organization_type = ?3) "
      "AND (?4 = '' OR u.phone = ?6 OR u.name LIKE ?5 ESCAPE '\\' OR u.email LIKE ?5 ESCAPE '\\' "
      "OR u.phone LIKE ?5 ESCAPE '\\' OR u.organization_name LIKE ?5 ESCAPE '\\' "
      "OR s.company_name LIKE ?5 ESCAPE '\\')";
  // LIMIT and OFFSET, added last, take the next numbers: ?7 and ?8.
  return http::list_sql("SELECT count(*)" + where, row_columns + where + " ORDER BY u.created_at DESC, u.id DESC",
                        filter.role, filter.status, filter.organization_type, q, like_pattern(q), phone_to_match(q));
}

http::Reply list(http::Context& ctx) {
  const http::Paging paging = ctx.paging(20, 100);
  ListFilter filter;
  filter.role = http::query_choice(ctx, "role", rules::enums::roles);
  filter.status = http::query_choice(ctx, "status", rules::enums::account_states);
  filter.organization_type = http::query_choice(ctx, "organization_type", rules::enums::organization_types);
  filter.q = ctx.query("q");
  return http::paged_rows(ctx.db, paging, user_list_sql(filter), row_json);
}

// The account of the path, read inside the caller's write transaction so
// that what it is judged on still holds when written; 404 when unknown or
// erased, 403 when the signed-in staff member may not act on it.
auth::User managed_target(http::Context& ctx) {
  auto target = auth::find_user(ctx.db, ctx.param("id"));
  if (!target) throw http::Error(404, "NOT_FOUND");
  refuse_unless_may_manage(ctx.user(), *target);
  return *target;
}

notifications::Message message_of(Move move, const std::string& reason) {
  switch (move) {
    case Move::approve:
      return {"فُعِّل حسابك", "Your account is active", "راجع فريقنا حسابك وفعّله. يمكنك استخدام المنصة الآن.",
              "Our staff reviewed and approved your account. You can use the platform now.", "/account"};
    case Move::reject:
      return {"لم يُقبل تسجيلك", "Your registration was not accepted", "السبب: " + reason, "Reason: " + reason,
              "/account"};
    case Move::suspend: break;
  }
  return {"عُلِّق حسابك", "Your account is suspended", "السبب: " + reason + ". تواصل معنا.",
          "Reason: " + reason + ". Contact us.", "/account"};
}

// One conditional write per move: the row changes only while it is still in
// a status the move starts from, so of two staff acting at once one wins and
// the other gets 409 USER_STATE. Approval clears the reason of the old state.
http::Reply move_account(http::Context& ctx, Move move) {
  std::string reason;
  if (move == Move::approve) {
    ctx.valid(rules::bodies::empty());
  } else {
    reason = ctx.valid(rules::bodies::reason()).at("reason").get<std::string>();
  }
  const MoveRule& rule = rule_of(move);
  Json from = Json::array();
  for (auto status : rule.from) from.push_back(status);

  db::Transaction transaction(ctx.db);
  const auth::User target = managed_target(ctx);
  const std::optional<std::string> stored_reason =
      move == Move::approve ? std::nullopt : std::optional<std::string>(reason);
  ctx.db.run(
      "UPDATE users SET status = ?, status_reason = ? WHERE id = ? AND deleted_at IS NULL "
      "AND status IN (SELECT value FROM json_each(?))",
      rule.to, stored_reason, target.id, from.dump());
  if (ctx.db.changes() != 1) throw http::Error(409, "USER_STATE");
  // A stopped account loses its sessions at once, not when the access token expires.
  if (move != Move::approve) auth::revoke_all_sessions(ctx.db, target.id);

  Json changes = {{"status", {target.status, rule.to}}};
  if (stored_reason) changes["reason"] = reason;
  platform::audit(ctx.db, ctx.user().id, "user." + std::string(rule.action), subject_type, target.id, changes);
  notifications::notify(ctx.db, target.id, message_of(move, reason));
  Json row = user_row(ctx.db, target.id);
  transaction.commit();
  return http::data(std::move(row));
}

http::Reply approve(http::Context& ctx) { return move_account(ctx, Move::approve); }
http::Reply reject(http::Context& ctx) { return move_account(ctx, Move::reject); }
http::Reply suspend(http::Context& ctx) { return move_account(ctx, Move::suspend); }

// The temporary password lives only in this answer and as a hash: it is
// neither logged nor audited, and the answer is not to be cached.
http::Reply reset_password(http::Context& ctx) {
  ctx.valid(rules::bodies::empty());
  const std::string password = temporary_password();
  db::Transaction transaction(ctx.db);
  const auth::User target = managed_target(ctx);
  auth::set_password(ctx.db, target.id, password);
  auth::revoke_all_sessions(ctx.db, target.id);
  auth::clear_sign_in_failures(ctx.db, target.email);
  platform::audit(ctx.db, ctx.user().id, "user.reset_password", subject_type, target.id);
  transaction.commit();
  auto reply = http::data({{"temporary_password", password}});
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

// Staff change an organization's type only. Name, phone, e-mail and role
// are not changed here: a role change would hand out rights, and an address
// is changed by its owner through a mailed link.
http::Reply change(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::user_change());
  for (const auto& member : body.items())
    if (member.key() != "organization_type") http::refuse_field(member.key(), "invalid_value");
  if (!body.contains("organization_type")) http::refuse_field("organization_type", "required");
  const std::string type = body.at("organization_type");

  db::Transaction transaction(ctx.db);
  const auth::User target = managed_target(ctx);
  if (target.role != "organization") http::refuse_field("organization_type", "invalid_value");
  const std::string before = target.organization_type.value_or("organization");
  if (before != type || !target.organization_type) {
    ctx.db.run("UPDATE users SET organization_type = ? WHERE id = ?", type, target.id);
    platform::audit(
        ctx.db, ctx.user().id, "user.type", subject_type, target.id,
        {{"organization_type", {target.organization_type ? Json(*target.organization_type) : Json(nullptr), type}}});
  }
  Json row = user_row(ctx.db, target.id);
  transaction.commit();
  return http::data(std::move(row));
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
  Json row = user_row(ctx.db, id);
  transaction.commit();
  return http::data(std::move(row), 201);
}

}  // namespace

std::int64_t count_listed(db::Connection& db, const ListFilter& filter) {
  return http::count_of(db, user_list_sql(filter));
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
