#pragma once
// Keeps the server answering cheap requests while slow ones pile up.
//
// A route whose requests have lately taken `slow` or longer runs on a few
// slots only (fewer than the cores), the rest of its requests waiting for
// one: cheap requests always find a core, not just a worker. And once only
// `reserve` workers are free, a slow route already running `per_route`
// requests is refused (503 with Retry-After) rather than given the last
// workers.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace dv::http {

struct Route;

class Admission {
 public:
  using Clock = std::chrono::steady_clock;
  struct Limits {
    std::size_t workers;
    std::size_t reserve;
    std::size_t per_route;
    std::size_t slow_slots;
    std::chrono::milliseconds slow;
  };
  explicit Admission(Limits limits, std::function<Clock::time_point()> now = Clock::now)
      : limits_(limits), now_(std::move(now)) {}

  // Held while the request runs. Its work, timed towards its route's, is
  // what follows begin_work(): a body's slow arrival makes no route slow.
  class Ticket {
   public:
    Ticket(Admission& admission, const Route* route) : admission_(&admission), route_(route) {}
    Ticket(Ticket&& other) noexcept
        : admission_(std::exchange(other.admission_, nullptr)),
          route_(other.route_),
          slot_(other.slot_),
          start_(other.start_) {}
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    ~Ticket() {
      if (admission_) admission_->leave(route_, slot_, start_);
    }
    // Waits for a slot while the route is slow and every slot is taken.
    void begin_work() {
      slot_ = admission_->take_slot(route_);
      start_ = admission_->now_();
    }

   private:
    Admission* admission_;
    const Route* route_;
    bool slot_ = false;
    std::optional<Clock::time_point> start_;
  };

  // None: refused.
  std::optional<Ticket> enter(const Route* route);

  std::size_t waiting() const;  // for tests: requests waiting for a slot

 private:
  struct Load {
    std::size_t running = 0;  // waiting for a slot included
    std::optional<Clock::duration> average;
  };
  bool slow(const Load& load) const { return load.average && *load.average >= limits_.slow; }
  bool take_slot(const Route* route);  // whether it took one
  void leave(const Route* route, bool slot, std::optional<Clock::time_point> start);

  const Limits limits_;
  const std::function<Clock::time_point()> now_;
  mutable std::mutex mutex_;
  std::condition_variable slot_freed_;
  std::size_t running_ = 0;
  std::size_t in_slots_ = 0;
  std::size_t waiting_ = 0;
  std::unordered_map<const Route*, Load> by_route_;  // references stay valid as it grows
};

}  // namespace dv::http
