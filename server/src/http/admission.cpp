#include "http/admission.hpp"

namespace dv::http {

std::optional<Admission::Ticket> Admission::enter(const Route* route) {
  std::unique_lock lock(mutex_);
  auto& load = by_route_[route];
  if (running_ + limits_.reserve >= limits_.workers && load.running >= limits_.per_route) return std::nullopt;
  ++running_;
  ++load.running;
  const bool slow = load.average && *load.average >= limits_.slow;
  if (slow) {
    ++waiting_;
    slot_freed_.wait(lock, [this] { return in_slots_ < limits_.slow_slots; });
    --waiting_;
    ++in_slots_;
  }
  lock.unlock();
  return std::optional<Ticket>(std::in_place, *this, route, slow);
}

void Admission::leave(const Route* route, bool slot, Clock::time_point start) {
  const auto took = now_() - start;
  std::lock_guard lock(mutex_);
  --running_;
  auto& load = by_route_[route];
  --load.running;
  // A moving average: a route turns slow, or fast again, over a few requests.
  load.average = load.average ? *load.average + (took - *load.average) / 4 : took;
  if (slot) {
    --in_slots_;
    slot_freed_.notify_one();
  }
}

std::size_t Admission::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace dv::http
