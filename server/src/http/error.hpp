#pragma once
// The one error a handler throws: a status, a code whose text the client
// receives in its language, optional field errors and text parameters.
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "http/messages.hpp"

namespace dv::http {

struct Error : std::runtime_error {
  Error(int status, std::string code, std::map<std::string, std::string> fields = {},
        std::map<std::string, std::string> params = {})
      : std::runtime_error(code),
        status(status),
        code(std::move(code)),
        fields(std::move(fields)),
        params(std::move(params)) {}

  int status;
  std::string code;
  std::map<std::string, std::string> fields;                 // field name -> field error code
  std::map<std::string, std::string> params;                 // {name} placeholders of the message
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. Retry-After
};

// 422 VALIDATION with one field's error code.
[[noreturn]] inline void refuse_field(const std::string& field, const std::string& code) {
  throw Error(422, "VALIDATION", {{field, code}});
}

// 429 with the wait in whole minutes in the message, in seconds in Retry-After;
// `fields` names the fields it is about, if any.
inline Error too_many(const std::string& code, long long wait_seconds, Lang lang,
                      std::map<std::string, std::string> fields = {}) {
  Error error(429, code, std::move(fields), {{"wait", minutes_text((wait_seconds + 59) / 60, lang)}});
  error.headers.emplace_back("Retry-After", std::to_string(wait_seconds));
  return error;
}
inline Error too_many_attempts(long long wait_seconds, Lang lang) {
  return too_many("TOO_MANY_ATTEMPTS", wait_seconds, lang);
}

// 503: the server cannot take the request now; a second later it may.
inline Error unavailable(const std::string& code) {
  Error error(503, code);
  error.headers.emplace_back("Retry-After", "1");
  return error;
}

}  // namespace dv::http
