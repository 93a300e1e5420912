/*
 * Builds record ids from the system clock and libsodium's random bytes, and reads a table's next
 * quoted number from its current maximum.
 */
#include "db/ids.hpp"

#include <sodium.h>

#include <chrono>

namespace dv::db {
namespace {
constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
}

std::string encode_id(std::uint64_t milliseconds, const unsigned char (&random)[10]) {
  std::string id(26, '0');
  for (int i = 9; i >= 0; --i) {  // 10 characters carry 50 bits; the time uses 48
    id[i] = kAlphabet[milliseconds & 31];
    milliseconds >>= 5;
  }
  // 80 random bits as 16 characters of 5 bits each.
  int bit = 0;
  for (int i = 0; i < 16; ++i) {
    int value = 0;
    // Bits are taken high end first, so a group can span two bytes: the second character uses bits
    // 5 to 9, the last 3 of random[0] and the first 2 of random[1].
    for (int k = 0; k < 5; ++k, ++bit) value = (value << 1) | ((random[bit / 8] >> (7 - bit % 8)) & 1);
    id[10 + i] = kAlphabet[value];
  }
  return id;
}

std::string new_id() {
  auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                 .count();
  unsigned char random[10];
  randombytes_buf(random, sizeof random);
  return encode_id(static_cast<std::uint64_t>(now), random);
}

std::int64_t next_number(Connection& db, std::string_view table, std::int64_t first) {
  // On an empty table MAX is NULL and so is NULL + 1, so COALESCE gives `first`.
  auto next = db.query("SELECT COALESCE(MAX(number) + 1, ?) FROM " + std::string(table), first);
  next.step();
  return next.integer(0);
}

}  // namespace dv::db
