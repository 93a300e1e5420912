#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace dv::bridge {

// Z85 (ZeroMQ Base-85); the input length must be a multiple of 4.
std::string z85_encode(std::span<const std::uint8_t> bytes);

// 16 bytes from the system's random generator as 20 Z85 characters.
std::string make_bridge_key();

}  // namespace dv::bridge
