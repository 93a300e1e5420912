/*
 * Turns the raw request into what handlers use. valid() builds on json(), and an unreadable body,
 * a failed check or a missing user ends the handler through a thrown Error, while bad paging
 * numbers quietly fall back.
 */
#include "http/context.hpp"

#include <charconv>

#include "http/error.hpp"
#include "rules/rules.hpp"

namespace dv::http {
namespace {

int whole_number(const std::string& text, int fallback) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "12x" reads as 12 but stops early, so the fallback is
  // returned, as for "" or an overflow.
  return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

}  // namespace

std::optional<std::string> text_member(const Json& body, const char* name) {
  const auto found = body.find(name);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

Json Context::json() const {
  if (body.text.find_first_not_of(" \t\r\n") == std::string::npos) return Json::object();
  auto value = Json::parse(body.text, nullptr, false);
  if (value.is_discarded()) throw Error(400, "BAD_JSON");
  return value;
}

Json Context::valid(const rules::Body& body) const {
  auto checked = rules::check(body, json());
  if (!checked.ok()) throw Error(422, "VALIDATION", checked.errors);
  return checked.value;
}

const auth::User& Context::user() const {
  if (!principal) throw Error(401, "UNAUTHENTICATED");
  return principal->user;
}

Paging Context::paging(int default_per_page, int max_per_page) const {
  Paging paging;
  paging.page = std::max(1, whole_number(query("page"), 1));
  // With the defaults, "500" becomes 100, "0" becomes 1 and "abc" becomes 20.
  paging.per_page = std::clamp(whole_number(query("per_page"), default_per_page), 1, max_per_page);
  return paging;
}

}  // namespace dv::http
