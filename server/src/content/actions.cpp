/*
 * Gives SiteFlow its two ways of reading a record by id, for finding it and for the answer; an
 * unknown id gives nullopt.
 */
#include "content/actions.hpp"

#include "content/records.hpp"

namespace dv::content {

std::optional<nlohmann::json> TeamReading::read(http::Context& ctx, const std::string& id) {
  auto member = platform::read_record(ctx.db, team, id);
  if (!member) return std::nullopt;
  return with_photo_url(ctx, std::move(*member));
}

std::optional<nlohmann::json> MessageReading::read(http::Context& ctx, const std::string& id) {
  return find_message(ctx.db, id);
}

}  // namespace dv::content
