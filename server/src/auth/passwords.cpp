#include "auth/passwords.hpp"

#include <sodium.h>

#include <atomic>
#include <semaphore>
#include <stdexcept>

namespace dv::auth {
namespace {

std::atomic<HashCost> cost{HashCost::interactive};

// Each hash takes 64 MiB for a moment; a burst of sign-ins waits its turn
// instead of taking the machine's memory.
std::counting_semaphore<> hashing_slots(2);

struct HashingSlot {
  HashingSlot() { hashing_slots.acquire(); }
  ~HashingSlot() { hashing_slots.release(); }
};

}  // namespace

void set_hash_cost(HashCost value) { cost = value; }

std::string hash_password(std::string_view password) {
  const bool minimal = cost == HashCost::minimal;
  char hash[crypto_pwhash_STRBYTES];
  HashingSlot slot;
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return hash;
}

bool password_matches(std::string_view hash, std::string_view password) {
  const std::string terminated(hash);  // libsodium reads a C string
  HashingSlot slot;
  return !terminated.empty() && crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

}  // namespace dv::auth
