#pragma once
// Typed reading of a call's JSON arguments. Any mismatch throws InvalidArgs
// whose text is "invalid args `<name>` for command `<cmd>`: <reason>".
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/channel.hpp"

namespace dv::bridge {

class InvalidArgs : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Args {
 public:
  Args(std::string command, const nlohmann::json& args, ChannelSink sink);

  std::string string(std::string_view name) const;
  std::vector<std::uint8_t> bytes(std::string_view name) const;  // array of 0..255
  std::uint32_t id(std::string_view name) const;                 // rid and the like
  nlohmann::json object(std::string_view name) const;
  std::optional<std::string> optional_string(std::string_view name) const;
  std::optional<bool> optional_bool(std::string_view name) const;
  // A channel is passed as the numeric id of a callback registered by the page.
  Channel channel(std::string_view name) const;

  // Throws InvalidArgs for argument `name` with `reason` as decoding error.
  [[noreturn]] void fail(std::string_view name, const std::string& reason) const;

 private:
  const nlohmann::json* find(std::string_view name) const;
  const nlohmann::json& need(std::string_view name) const;

  std::string command_;
  const nlohmann::json& args_;
  ChannelSink sink_;
};

}  // namespace dv::bridge
