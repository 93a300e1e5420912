#pragma once
// Record identifiers: 26 characters of Crockford base32, a 48-bit
// millisecond time followed by 80 random bits, so they sort by creation.
#include <cstdint>
#include <string>

namespace dv::db {

std::string new_id();
std::string encode_id(std::uint64_t milliseconds, const unsigned char (&random)[10]);

}  // namespace dv::db
