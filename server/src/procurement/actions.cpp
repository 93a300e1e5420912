/*
 * Decides who may act on quote requests, catalogues and products, and plugs those rules into the
 * shared workflow. For a quote request the actor is judged before the status, so one who may not
 * take the action gets 403 and one whose request is in the wrong status gets 409. The list of
 * allowed actions is built from the same decision, so what a detail offers and what a handler
 * accepts agree. The flow methods forward to these rules and to the record lookups.
 */
#include "procurement/actions.hpp"

#include "procurement/catalog_records.hpp"
#include "procurement/records.hpp"

namespace dv::procurement {
namespace {

using platform::Refusal;

constexpr Refusal forbidden{403, "FORBIDDEN"};
constexpr Refusal wrong_state{409, "QUOTE_STATE"};

bool still_open(const RequestState& request) { return request.status == "submitted" || request.status == "open"; }

// Leaves the request's status out. A supplier also needs a quote status of its own on the request,
// so the supplier role alone does not allow quoting.
bool may_ever(const Actor& actor, const RequestState& request, Action action) {
  switch (action) {
    case Action::send:
    case Action::award:
    case Action::close: return actor.kind == Actor::Kind::staff;
    case Action::quote: return actor.kind == Actor::Kind::supplier && request.my_quote_status.has_value();
  }
  return false;
}

std::optional<Refusal> status_rule(const RequestState& request, Action action) {
  switch (action) {
    case Action::send:
    case Action::close: return still_open(request) ? std::nullopt : std::optional(wrong_state);
    // An open request that nobody has priced cannot be awarded: open with has_quoted false gives
    // 409.
    case Action::award:
      return request.status == "open" && request.has_quoted ? std::nullopt : std::optional(wrong_state);
    case Action::quote:
      // Once awarded or closed the own quote is settled too.
      return request.status == "open" && (request.my_quote_status == "invited" || request.my_quote_status == "quoted")
                 ? std::nullopt
                 : std::optional(wrong_state);
  }
  return wrong_state;
}

}  // namespace

std::string_view name_of(Action action) {
  switch (action) {
    case Action::send: return "send";
    case Action::award: return "award";
    case Action::close: return "close";
    case Action::quote: return "quote";
  }
  return "";
}

Actor actor_of(const auth::User& user) {
  Actor actor;
  // The actor keeps a pointer, not a copy, so the user must outlive it.
  actor.user = &user;
  // A role that matches none of these leaves Kind::other, which may see no request and take no
  // action.
  if (auth::is_staff(user))
    actor.kind = Actor::Kind::staff;
  else if (user.role == "organization")
    actor.kind = Actor::Kind::organization;
  else if (user.role == "supplier")
    actor.kind = Actor::Kind::supplier;
  return actor;
}

bool may_see(const Actor& actor, const RequestState& request) {
  switch (actor.kind) {
    case Actor::Kind::staff: return true;
    // An empty organization_id compares unequal to any user id, so a request without one is hidden
    // from every organization.
    case Actor::Kind::organization:
      // A solution's request prices the solution for staff alone.
      return !request.solution_id && request.organization_id == actor.user->id;
    case Actor::Kind::supplier: return request.my_quote_status.has_value();
    case Actor::Kind::other: return false;
  }
  return false;
}

std::optional<Refusal> refusal(const Actor& actor, const RequestState& request, Action action) {
  if (!may_ever(actor, request, action)) return forbidden;
  return status_rule(request, action);
}

std::vector<std::string> allowed_actions(const Actor& actor, const RequestState& request) {
  std::vector<std::string> names;
  for (Action action : all_actions)
    if (!refusal(actor, request, action)) names.emplace_back(name_of(action));
  return names;
}

Actor QuoteFlow::actor_of(http::Context& ctx) { return procurement::actor_of(ctx.user()); }

std::optional<Request> QuoteFlow::find(http::Context& ctx, const Actor& actor, const std::string& id) {
  return find_request(ctx.db, actor, id);
}

bool QuoteFlow::may_see(const Actor& actor, const Request& request) { return procurement::may_see(actor, request); }

std::optional<Refusal> QuoteFlow::refusal(http::Context&, const Actor& actor, const Request& request, Action action) {
  return procurement::refusal(actor, request, action);
}

nlohmann::json QuoteFlow::answer(http::Context& ctx, const Actor& actor, const std::string& id) {
  // Reads the request again so the answer shows what the change wrote. The dereference relies on
  // the request still being found after the change.
  return detail_json(ctx.db, actor, *find_request(ctx.db, actor, id));
}

std::optional<Refusal> keeper_refusal(const auth::User& user, const Catalog& catalog) {
  if (!auth::is_staff(user) && catalog.supplier_id != user.id) return forbidden;
  return std::nullopt;
}

// The class template only declares find and answer, so each kept type supplies its own
// specialisations, declared in the header ahead of their use.
template <>
std::optional<Catalog> CatalogFlow::find(http::Context& ctx, const Actor&, const std::string& id) {
  return find_catalog(ctx.db, id);
}

template <>
nlohmann::json CatalogFlow::answer(http::Context& ctx, const Actor&, const std::string& id) {
  return catalog_record(ctx.db, id);
}

template <>
std::optional<Product> ProductFlow::find(http::Context& ctx, const Actor&, const std::string& id) {
  return find_product(ctx.db, id);
}

template <>
nlohmann::json ProductFlow::answer(http::Context& ctx, const Actor&, const std::string& id) {
  return product_record(ctx, id);
}

}  // namespace dv::procurement
