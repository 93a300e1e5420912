#pragma once
#include <nlohmann/json.hpp>

namespace dv::bridge {

// What a command answers: a value that resolves the page's promise, or an
// error value (a text for the host's own commands) that rejects it.
struct Outcome {
  bool ok = true;
  nlohmann::json value;

  static Outcome resolve(nlohmann::json v = nullptr) { return {true, std::move(v)}; }
  static Outcome reject(nlohmann::json v) { return {false, std::move(v)}; }
};

}  // namespace dv::bridge
