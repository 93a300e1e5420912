#pragma once
// Password checks in flight at once, bounded per account and per client
// address. A check waits for one of the few hashing slots while it holds a
// server worker; a client that fires many at once gets the surplus refused
// straight away instead of parking the workers every other request needs.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace dv::auth {

inline constexpr int checks_per_account = 1;
inline constexpr int checks_per_address = 4;

class HashingGate {
 public:
  HashingGate(int per_account, int per_address) : per_account_(per_account), per_address_(per_address) {}

  // Held while one check runs; leaving it frees the place.
  class Pass {
   public:
    Pass(Pass&& other) noexcept
        : gate_(std::exchange(other.gate_, nullptr)),
          account_(std::move(other.account_)),
          address_(std::move(other.address_)) {}
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
    Pass& operator=(Pass&&) = delete;
    ~Pass();

   private:
    friend class HashingGate;
    Pass(HashingGate* gate, std::string account, std::string address)
        : gate_(gate), account_(std::move(account)), address_(std::move(address)) {}
    HashingGate* gate_;
    std::string account_;
    std::string address_;
  };

  // A pass when the account and the address both have room; nothing otherwise.
  std::optional<Pass> enter(const std::string& account, const std::string& address);

 private:
  void leave(const std::string& account, const std::string& address);

  const int per_account_;
  const int per_address_;
  std::mutex mutex_;
  std::map<std::string, int> in_flight_;  // "account:..." and "address:..."
};

// The server's one gate, with the bounds above.
HashingGate& hashing_gate();

}  // namespace dv::auth
