#pragma once
// Routes under /api/v1. Each area module adds its routes in one function,
// called from register_all_routes() in routes.cpp:
//
//   void register_routes(http::Router& router) {
//     router.get("/notifications", http::access::signed_in, list);
//     router.post("/orders/{id}/cancel", http::access::staff, cancel);
//   }
//   http::Reply cancel(http::Context& ctx) {
//     auto body = ctx.valid(rules::bodies::order_cancel());  // 422 on bad input
//     ... ctx.param("id"), ctx.user(), ctx.db, ctx.lang ...
//     return http::data(record);          // or http::paged(...), http::no_content()
//   }                                     // failures: throw http::Error(404, "NOT_FOUND")
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/access.hpp"
#include "http/context.hpp"
#include "http/reply.hpp"

namespace dv::http {

using Handler = std::function<Reply(Context&)>;

struct Route {
  std::string method;
  std::vector<std::string> segments;  // "{name}" segments match any one segment
  Access access;
  Handler handler;
  bool any_app_version = false;  // answered even to clients below the oldest version

  std::string pattern() const;  // "/users/{id}", as registered
};

class Router {
 public:
  Route& get(std::string_view pattern, Access access, Handler handler);
  Route& post(std::string_view pattern, Access access, Handler handler);
  Route& put(std::string_view pattern, Access access, Handler handler);
  Route& patch(std::string_view pattern, Access access, Handler handler);
  Route& del(std::string_view pattern, Access access, Handler handler);

  struct Match {
    const Route* route = nullptr;               // null: no route for this method
    std::map<std::string, std::string> params;  // filled when route is set
    std::vector<std::string> allowed;           // methods of the path, for 405
  };
  // HEAD is matched as GET.
  Match match(std::string_view method, std::string_view path) const;

  // Every route, in the order registered: for checks that must see them all.
  const std::deque<Route>& routes() const { return routes_; }

 private:
  Route& add(std::string method, std::string_view pattern, Access access, Handler handler);
  std::deque<Route> routes_;  // stable addresses: matches point into it
};

void register_all_routes(Router& router);  // routes.cpp: every area module

}  // namespace dv::http
