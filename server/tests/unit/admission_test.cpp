// Admission of requests to the workers: slow routes wait for a few slots,
// and a route is refused the last workers once it holds its share.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "http/admission.hpp"
#include "http/router.hpp"

namespace dv {
namespace {

using namespace std::chrono_literals;
using Admission = http::Admission;

class AdmissionTest : public ::testing::Test {
 protected:
  // Four workers, one kept free, two requests of a route past that; one slow slot.
  Admission admission_{{4, 1, 2, 1, 50ms}, [this] { return now_.load(); }};
  std::atomic<Admission::Clock::time_point> now_{Admission::Clock::time_point{}};
  http::Route list_, detail_;

  // One request of the route that takes `took`.
  void run(const http::Route& route, std::chrono::milliseconds took) {
    auto ticket = admission_.enter(&route);
    ASSERT_TRUE(ticket);
    ticket->begin_work();
    now_ = now_.load() + took;
  }
};

TEST_F(AdmissionTest, ASlowRouteHoldingItsShareIsRefusedOnlyWhenTheWorkersRunShort) {
  run(list_, 200ms);
  std::vector<Admission::Ticket> held;
  for (int i = 0; i < 3; ++i) {
    auto ticket = admission_.enter(&list_);
    ASSERT_TRUE(ticket) << "request " << i << " came while workers were free";
    held.push_back(std::move(*ticket));
  }
  EXPECT_FALSE(admission_.enter(&list_)) << "the last worker went to a route holding its share";
  EXPECT_TRUE(admission_.enter(&detail_)) << "another route was refused";
  held.pop_back();
  EXPECT_TRUE(admission_.enter(&list_)) << "refused with two workers free";
}

TEST_F(AdmissionTest, QuickRoutesTakeEveryWorker) {
  run(list_, 1ms);
  std::vector<Admission::Ticket> held;
  for (int i = 0; i < 4; ++i) {
    auto ticket = admission_.enter(&list_);
    ASSERT_TRUE(ticket) << "request " << i;
    held.push_back(std::move(*ticket));
  }
}

TEST_F(AdmissionTest, ASlowRouteWaitsForASlotWhileOthersGoAhead) {
  run(list_, 200ms);  // the list is slow from now on
  run(detail_, 1ms);
  auto first = admission_.enter(&list_);
  ASSERT_TRUE(first);
  first->begin_work();

  std::atomic<bool> second_in = false;
  std::thread second([&] {
    auto ticket = admission_.enter(&list_);
    ticket->begin_work();
    second_in = true;
  });
  while (admission_.waiting() == 0) std::this_thread::yield();
  auto other = admission_.enter(&detail_);
  ASSERT_TRUE(other);
  other->begin_work();  // a fast route does not wait behind the slow one
  EXPECT_FALSE(second_in);
  first.reset();
  second.join();
  EXPECT_TRUE(second_in);
}

TEST_F(AdmissionTest, OnlyTheWorkAfterTheBodyCountsTowardsARoutesTime) {
  {
    auto ticket = admission_.enter(&list_);
    now_ = now_.load() + 200ms;  // a body arriving slowly
    ticket->begin_work();
    now_ = now_.load() + 1ms;
  }
  auto first = admission_.enter(&list_);
  auto second = admission_.enter(&list_);
  ASSERT_TRUE(first && second);
  first->begin_work();
  second->begin_work();  // would wait for the one slot, forever, were the list taken for slow
}

TEST_F(AdmissionTest, ARouteTurnsFastAgainOnceItsRequestsAreQuick) {
  run(list_, 200ms);
  for (int i = 0; i < 12; ++i) run(list_, 1ms);
  auto first = admission_.enter(&list_);
  auto second = admission_.enter(&list_);
  ASSERT_TRUE(first && second);
  first->begin_work();
  second->begin_work();  // would wait for the one slot, forever, were the list still slow
}

}  // namespace
}  // namespace dv
