#include "auth/passwords.hpp"

#include <sodium.h>

#include <atomic>
#include <stdexcept>

namespace dv::auth {
namespace {
std::atomic<HashCost> cost{HashCost::interactive};
}

void set_hash_cost(HashCost value) { cost = value; }

std::string hash_password(std::string_view password) {
  const bool minimal = cost == HashCost::minimal;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("out of memory while hashing a password");
  return hash;
}

bool password_matches(std::string_view hash, std::string_view password) {
  const std::string terminated(hash);  // libsodium reads a C string
  return !terminated.empty() && crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

}  // namespace dv::auth
