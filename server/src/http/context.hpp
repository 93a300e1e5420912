#pragma once
// What a handler gets: the request, a database connection for this
// request, the language, path parameters and the signed-in user.
#include <map>
#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "auth/sessions.hpp"
#include "db/database.hpp"
#include "http/config.hpp"
#include "http/lang.hpp"
#include "http/reply.hpp"
#include "http/request_body.hpp"
#include "http/server_keys.hpp"

namespace dv::rules {
class Body;
}

namespace dv::http {

class Context {
 public:
  Context(const httplib::Request& request, const Body& body, db::Connection& db, const Config& config,
          const ServerKeys& keys, Lang lang, std::map<std::string, std::string> params,
          std::optional<auth::Principal> principal)
      : request(request),
        body(body),
        db(db),
        config(config),
        keys(keys),
        lang(lang),
        params(std::move(params)),
        principal(std::move(principal)) {}

  const httplib::Request& request;
  const Body& body;
  db::Connection& db;
  const Config& config;
  const ServerKeys& keys;
  const Lang lang;
  const std::map<std::string, std::string> params;  // {name} segments of the route
  std::optional<auth::Principal> principal;         // set when a valid access token came

  const std::string& param(const std::string& name) const { return params.at(name); }
  std::string header(const char* name) const { return request.get_header_value(name); }
  std::string query(const char* name) const { return request.get_param_value(name); }
  std::string client_address() const { return request.remote_addr; }

  // The body as JSON; an empty body is {}. 400 BAD_JSON when unreadable
  // (the JSON cap is kept while reading it).
  Json json() const;
  // The body checked by a rule set: the normalised value, or 422
  // VALIDATION with `fields`.
  Json valid(const rules::Body& body) const;
  // The signed-in user; 401 when none (routes open to anyone use it).
  const auth::User& user() const;
  // `page` from 1 and `per_page` up to max_per_page, read from the query.
  Paging paging(int default_per_page = 20, int max_per_page = 100) const;
};

// A text member of a checked body, when present.
std::optional<std::string> text_member(const Json& body, const char* name);

}  // namespace dv::http
