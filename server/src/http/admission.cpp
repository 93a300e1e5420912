#include "http/admission.hpp"

namespace dv::http {

std::optional<Admission::Ticket> Admission::enter(const Route* route) {
  std::lock_guard lock(mutex_);
  auto& load = by_route_[route];
  // A burst of quick requests is over soon: only slow ones are kept from the last workers.
  if (running_ + limits_.reserve >= limits_.workers && slow(load) && load.running >= limits_.per_route)
    return std::nullopt;
  ++running_;
  ++load.running;
  return std::optional<Ticket>(std::in_place, *this, route);
}

bool Admission::take_slot(const Route* route) {
  std::unique_lock lock(mutex_);
  if (!slow(by_route_[route])) return false;
  ++waiting_;
  slot_freed_.wait(lock, [this] { return in_slots_ < limits_.slow_slots; });
  --waiting_;
  ++in_slots_;
  return true;
}

void Admission::leave(const Route* route, bool slot, std::optional<Clock::time_point> start) {
  const auto end = now_();
  std::lock_guard lock(mutex_);
  --running_;
  auto& load = by_route_[route];
  --load.running;
  if (start) {
    // A moving average: a route turns slow, or fast again, over a few requests.
    const auto took = end - *start;
    load.average = load.average ? *load.average + (took - *load.average) / 4 : took;
  }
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
