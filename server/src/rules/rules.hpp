#pragma once
// Request rules: every body the platform accepts is a closed record of
// declared fields. check() normalises what passes and names what fails.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace dv::rules {

using Json = nlohmann::json;
// Field name (nested members joined with ".", list entries by index,
// e.g. "pickup.lat", "prices.1.unit") to error code ("too_small", "phone", ...).
// A body that is not a JSON object fails as a whole, under the name "".
using FieldErrors = std::map<std::string, std::string>;

struct Checked {
  Json value;          // the normalised body (absent optionals left out, defaults filled)
  FieldErrors errors;  // empty when the body passes
  bool ok() const { return errors.empty(); }
};

class Body;  // a declarative rule set; see bodies.hpp for the platform's bodies

Checked check(const Body& body, const Json& input);

}  // namespace dv::rules
