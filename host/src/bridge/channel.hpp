#pragma once
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

namespace dv::bridge {

// Delivers a message to the page callback registered under `id`; may be
// called from any thread.
using ChannelSink = std::function<void(std::uint32_t id, nlohmann::json message)>;

// A stream of messages from a running command to one page callback.
class Channel {
 public:
  Channel(std::uint32_t id, ChannelSink sink) : id_(id), sink_(std::move(sink)) {}
  void send(nlohmann::json message) const { sink_(id_, std::move(message)); }

 private:
  std::uint32_t id_;
  ChannelSink sink_;
};

}  // namespace dv::bridge
