/*
 * Turns the JSON arguments of one bridge call into C++ values, or throws InvalidArgs with a text
 * that names the argument and the command. The required readers go through need, which refuses a
 * missing key, while the optional ones use find and take a missing key or null as no value. Each
 * reader then checks the JSON type before converting, so numbers and strings are not coerced into
 * one another. All refusals end in fail, which gives them one wording.
 */
#include "bridge/args.hpp"

namespace dv::bridge {

namespace {

std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "boolean `" + v.dump() + "`";
    case nlohmann::json::value_t::string: return "string " + v.dump();
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    default: return "integer `" + v.dump() + "`";
  }
}

// For the number 5 where text is wanted this gives: invalid type: integer `5`, expected a string.
std::string type_error(const nlohmann::json& v, std::string_view expected) {
  return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

bool is_integer(const nlohmann::json& v) { return v.is_number_integer() || v.is_number_unsigned(); }

}  // namespace

// The arguments are held by reference, so the JSON must outlive this object. Work that runs later
// has to keep decoded values, not the Args.
Args::Args(std::string command, const nlohmann::json& args, ChannelSink sink)
    : command_(std::move(command)), args_(args), sink_(std::move(sink)) {}

// Arguments that are not an object count as having no keys. A key whose value is null is still
// found, and the callers decide what null means.
const nlohmann::json* Args::find(std::string_view name) const {
  if (!args_.is_object()) return nullptr;
  const auto it = args_.find(name);
  return it == args_.end() ? nullptr : &*it;
}

const nlohmann::json& Args::need(std::string_view name) const {
  const auto* v = find(name);
  if (v == nullptr) fail(name, "missing required key " + std::string(name));
  return *v;
}

void Args::fail(std::string_view name, const std::string& reason) const {
  throw InvalidArgs("invalid args `" + std::string(name) + "` for command `" + command_ + "`: " + reason);
}

std::string Args::string(std::string_view name) const {
  const auto& v = need(name);
  if (!v.is_string()) fail(name, type_error(v, "a string"));
  return v.get<std::string>();
}

// One bad item refuses the whole array: 256 and -1 are invalid values, 1.5 is an invalid type.
std::vector<std::uint8_t> Args::bytes(std::string_view name) const {
  const auto& v = need(name);
  if (!v.is_array()) fail(name, type_error(v, "a sequence"));
  std::vector<std::uint8_t> out;
  out.reserve(v.size());
  for (const auto& item : v) {
    if (!is_integer(item)) fail(name, type_error(item, "u8"));
    if (item.is_number_integer() && (item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255))
      fail(name, "invalid value: integer `" + item.dump() + "`, expected u8");
    if (item.is_number_unsigned() && item.get<std::uint64_t>() > 255)
      fail(name, "invalid value: integer `" + item.dump() + "`, expected u8");
    out.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
  }
  return out;
}

std::uint32_t Args::id(std::string_view name) const {
  const auto& v = need(name);
  if (!is_integer(v)) fail(name, type_error(v, "u32"));
  // The sign is tested first because -1 read as unsigned would become a huge number. 4294967295 is
  // accepted, 4294967296 is refused.
  if ((v.is_number_integer() && v.get<std::int64_t>() < 0) || v.get<std::uint64_t>() > 0xFFFFFFFFu)
    fail(name, "invalid value: integer `" + v.dump() + "`, expected u32");
  return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

nlohmann::json Args::object(std::string_view name) const {
  const auto& v = need(name);
  if (!v.is_object()) fail(name, type_error(v, "a map"));
  return v;
}

// A value of the wrong type throws; it is not treated as absent.
std::optional<std::string> Args::optional_string(std::string_view name) const {
  const auto* v = find(name);
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_string()) fail(name, type_error(*v, "a string"));
  return v->get<std::string>();
}

std::optional<bool> Args::optional_bool(std::string_view name) const {
  const auto* v = find(name);
  if (v == nullptr || v->is_null()) return std::nullopt;
  if (!v->is_boolean()) fail(name, type_error(*v, "a boolean"));
  return v->get<bool>();
}

// The channel gets its own copy of the sink, so it can be kept after this Args is gone.
Channel Args::channel(std::string_view name) const { return Channel(id(name), sink_); }

}  // namespace dv::bridge
