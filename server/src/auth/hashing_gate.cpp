/*
 * Counts the checks in progress per account and per address in one map behind a mutex. enter()
 * either raises both counts and hands out a Pass, or leaves both as they were; destroying the Pass
 * lowers them through leave().
 */
#include "auth/hashing_gate.hpp"

namespace dv::auth {

HashingGate::Pass::~Pass() {
  // A Pass that was moved from has a null gate_, so the two places are given back once.
  if (gate_) gate_->leave(account_, address_);
}

std::optional<HashingGate::Pass> HashingGate::enter(const std::string& account, const std::string& address) {
  const auto account_key = "account:" + account, address_key = "address:" + address;
  std::lock_guard lock(mutex_);
  auto& by_account = in_flight_[account_key];
  auto& by_address = in_flight_[address_key];
  if (by_account >= per_account_ || by_address >= per_address_) {
    // operator[] above inserted a zero for an unseen key; without this, refused names would pile
    // up in the map.
    if (by_account == 0) in_flight_.erase(account_key);
    if (by_address == 0) in_flight_.erase(address_key);
    return std::nullopt;
  }
  ++by_account;
  ++by_address;
  return Pass(this, account, address);
}

void HashingGate::leave(const std::string& account, const std::string& address) {
  std::lock_guard lock(mutex_);
  for (const auto& key : {"account:" + account, "address:" + address})
    if (--in_flight_[key] == 0) in_flight_.erase(key);  // idle keys take no memory
}

HashingGate& hashing_gate() {
  static HashingGate gate(checks_per_account, checks_per_address);
  return gate;
}

}  // namespace dv::auth
