#pragma once
// Who may do what with a quote request, in which status
// (server/docs/procurement.md). The handlers refuse with refusal()'s answer
// and the detail's `actions` lists exactly what it allows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/users.hpp"

namespace dv::procurement {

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

bool may_see(const Actor& actor, const RequestState& request);

struct Refusal {
  int status;
  const char* code;
};
// Nothing when the actor may take the action now; call only for a request
// the actor may see (others are not found).
std::optional<Refusal> refusal(const Actor& actor, const RequestState& request, Action action);
std::vector<std::string> allowed_actions(const Actor& actor, const RequestState& request);

}  // namespace dv::procurement
