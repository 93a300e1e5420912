#pragma once
// What staff do to the site's records, for the workflow kit: every staff
// member may change any team member and read any message (the routes let
// only staff in), so nothing is refused once the record is found.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "platform/workflow.hpp"

namespace dv::content {

enum class Action { change, read };

// A stored record of the site by its id, with its fields as read.
struct SiteRecord {
  std::string id;
  nlohmann::json fields;
};

template <class Reading>
struct SiteFlow {
  using Record = SiteRecord;
  using Actor = auth::User;
  using Action = content::Action;
  static const auth::User& actor_of(http::Context& ctx) { return ctx.user(); }
  static std::optional<SiteRecord> find(http::Context& ctx, const Actor&, const std::string& id) {
    auto fields = Reading::read(ctx, id);
    if (!fields) return std::nullopt;
    return SiteRecord{id, std::move(*fields)};
  }
  static bool may_see(const Actor&, const SiteRecord&) { return true; }
  static std::optional<platform::Refusal> refusal(http::Context&, const Actor&, const SiteRecord&, Action) {
    return std::nullopt;
  }
  static nlohmann::json answer(http::Context& ctx, const Actor&, const std::string& id) {
    return *Reading::read(ctx, id);
  }
};

// A team member as the staff's screen shows it, with its photo's address.
struct TeamReading {
  static std::optional<nlohmann::json> read(http::Context& ctx, const std::string& id);
};
using TeamFlow = SiteFlow<TeamReading>;

// A message from the contact form.
struct MessageReading {
  static std::optional<nlohmann::json> read(http::Context& ctx, const std::string& id);
};
using MessageFlow = SiteFlow<MessageReading>;

}  // namespace dv::content
