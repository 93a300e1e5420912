#pragma once
// Record identifiers: 26 characters of Crockford base32, a 48-bit
// millisecond time followed by 80 random bits, so they sort by creation.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace dv::db {

std::string new_id();
std::string encode_id(std::uint64_t milliseconds, const unsigned char (&random)[10]);

// The number people quote for a new record of `table` (a code constant): one
// past the highest, `first` for the first record. Taken inside the write
// transaction that inserts the record, so no two records share one.
std::int64_t next_number(Connection& db, std::string_view table, std::int64_t first);

}  // namespace dv::db
