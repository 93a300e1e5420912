/*
 * Keeps the route table and finds the route that answers a request. Registered patterns and
 * request paths go through the same split(), so matching compares two segment lists position by
 * position. add() refuses a second route of the same method and shape, and match() ranks the
 * routes that still overlap by their literal segments. A Match points into routes_, so it must not
 * outlive the Router.
 */
#include "http/router.hpp"

#include <stdexcept>

namespace dv::http {
namespace {

// Empty segments vanish: "/users//7/" and "users/7" both give {"users", "7"}, and "/" gives an
// empty list.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> segments;
  while (!path.empty()) {
    if (path.front() == '/') {
      path.remove_prefix(1);
      continue;
    }
    auto slash = path.find('/');
    segments.emplace_back(path.substr(0, slash));
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash);
  }
  return segments;
}

// The name needs at least one character, so "{}" counts as a literal segment.
bool is_param(const std::string& segment) {
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

// "/users/{id}" and "/users/{user}" are the same route.
bool same_shape(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (is_param(a[i]) != is_param(b[i]) || (!is_param(a[i]) && a[i] != b[i])) return false;
  return true;
}

}  // namespace

std::string Route::pattern() const {
  std::string text;
  for (const auto& segment : segments) text += "/" + segment;
  return text.empty() ? "/" : text;
}

Route& Router::get(std::string_view p, Access a, Handler h) { return add("GET", p, std::move(a), std::move(h)); }
Route& Router::post(std::string_view p, Access a, Handler h) { return add("POST", p, std::move(a), std::move(h)); }
Route& Router::put(std::string_view p, Access a, Handler h) { return add("PUT", p, std::move(a), std::move(h)); }
Route& Router::patch(std::string_view p, Access a, Handler h) { return add("PATCH", p, std::move(a), std::move(h)); }
Route& Router::del(std::string_view p, Access a, Handler h) { return add("DELETE", p, std::move(a), std::move(h)); }

Route& Router::add(std::string method, std::string_view pattern, Access access, Handler handler) {
  auto segments = split(pattern);
  for (const auto& route : routes_)
    if (route.method == method && same_shape(route.segments, segments))
      throw std::logic_error("route added twice: " + method + " " + std::string(pattern));
  routes_.push_back(Route{std::move(method), std::move(segments), std::move(access), std::move(handler)});
  // The caller can still set fields such as any_app_version on this reference; later push_backs on
  // a deque leave it valid.
  return routes_.back();
}

Router::Match Router::match(std::string_view method, std::string_view path) const {
  if (method == "HEAD") method = "GET";
  const auto wanted = split(path);
  Match result;
  // Literal segments beat parameters, so "/me/password" wins over "/me/{x}".
  int best_literals = -1;
  // best_literals starts at -1 so that a route with no literals can still win. On a tie the route
  // registered first stays: for "/a/b", "/{x}/b" and "/a/{y}" both score 1.
  for (const auto& route : routes_) {
    if (route.segments.size() != wanted.size()) continue;
    std::map<std::string, std::string> params;
    int literals = 0;
    bool fits = true;
    for (size_t i = 0; i < wanted.size() && fits; ++i) {
      if (is_param(route.segments[i]))
        params[route.segments[i].substr(1, route.segments[i].size() - 2)] = wanted[i];
      else if (route.segments[i] == wanted[i])
        ++literals;
      else
        fits = false;
    }
    if (!fits) continue;
    // Noted before the method is compared, so a path known only under other methods gives a null
    // route with a non-empty list. A method can appear twice when two shapes fit.
    result.allowed.push_back(route.method);
    if (route.method == method && literals > best_literals) {
      best_literals = literals;
      result.route = &route;
      result.params = std::move(params);
    }
  }
  return result;
}

}  // namespace dv::http
