/*
 * Checks the request's JSON against a rule set and gives back the checker's value, or throws a 422
 * with its errors.
 */
#include "http/context.hpp"
#include "http/error.hpp"
#include "rules/rules.hpp"

namespace dv::http {

Json Context::valid(const rules::Body& body) const {
  auto checked = rules::check(body, json());
  if (!checked.ok()) throw Error(422, "VALIDATION", checked.errors);
  return checked.value;
}

}  // namespace dv::http
