#pragma once
// Who may do what in procurement (server/docs/procurement.md): with a quote
// request, in which status, and who keeps a catalogue and its products. The
// handlers refuse with refusal()'s answer and a request's detail lists in
// `actions` exactly what it allows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

namespace dv::procurement {

// ---- quote requests ----

enum class Action { send, award, close, quote };
inline constexpr Action all_actions[] = {Action::send, Action::award, Action::close, Action::quote};
std::string_view name_of(Action action);

struct Actor {
  enum class Kind { staff, organization, supplier, other };
  const auth::User* user = nullptr;
  Kind kind = Kind::other;
};
Actor actor_of(const auth::User& user);

// What of a request the rules look at.
struct RequestState {
  std::string status;
  std::optional<std::string> organization_id;
  std::optional<std::string> solution_id;
  std::optional<std::string> my_quote_status;  // a supplier's own quote, when asked
  bool has_quoted = false;                     // some supplier has priced it
};

// A stored request as its actor's rules see it.
struct Request : RequestState {
  std::string id;
  std::int64_t number = 0;
};

bool may_see(const Actor& actor, const RequestState& request);

// Nothing when the actor may take the action now; call only for a request
// the actor may see (others are not found).
std::optional<platform::Refusal> refusal(const Actor& actor, const RequestState& request, Action action);
std::vector<std::string> allowed_actions(const Actor& actor, const RequestState& request);

struct QuoteFlow {
  using Record = Request;
  using Actor = procurement::Actor;
  using Action = procurement::Action;
  static Actor actor_of(http::Context& ctx);
  static std::optional<Request> find(http::Context& ctx, const Actor& actor, const std::string& id);
  static bool may_see(const Actor& actor, const Request& request);
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const Actor& actor, const Request& request,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const Actor& actor, const std::string& id);
};

// ---- catalogues and products ----

enum class KeeperAction { change, remove };

struct Catalog {
  std::string id;
  std::string supplier_id;
};

struct Product {
  std::string id;
  Catalog catalog;
  std::optional<std::string> image_file_id;
};

// Staff edit every catalogue, a supplier its own. Catalogues are public, so
// another supplier is refused rather than told there is none.
std::optional<platform::Refusal> keeper_refusal(const auth::User& user, const Catalog& catalog);

inline const Catalog& catalog_of(const Catalog& catalog) { return catalog; }
inline const Catalog& catalog_of(const Product& product) { return product.catalog; }

// A catalogue or a product of the path: anyone who reaches the routes sees
// it, its keepers change it.
template <class Kept>
struct KeeperFlow {
  using Record = Kept;
  using Actor = auth::User;
  using Action = KeeperAction;
  static const auth::User& actor_of(http::Context& ctx) { return ctx.user(); }
  static std::optional<Kept> find(http::Context& ctx, const Actor& actor, const std::string& id);
  static bool may_see(const Actor&, const Kept&) { return true; }
  static std::optional<platform::Refusal> refusal(http::Context&, const Actor& actor, const Kept& kept, Action) {
    return keeper_refusal(actor, catalog_of(kept));
  }
  static nlohmann::json answer(http::Context& ctx, const Actor& actor, const std::string& id);
};
using CatalogFlow = KeeperFlow<Catalog>;
using ProductFlow = KeeperFlow<Product>;

template <>
std::optional<Catalog> CatalogFlow::find(http::Context& ctx, const Actor& actor, const std::string& id);
template <>
nlohmann::json CatalogFlow::answer(http::Context& ctx, const Actor& actor, const std::string& id);
template <>
std::optional<Product> ProductFlow::find(http::Context& ctx, const Actor& actor, const std::string& id);
template <>
nlohmann::json ProductFlow::answer(http::Context& ctx, const Actor& actor, const std::string& id);

}  // namespace dv::procurement
