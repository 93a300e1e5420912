// Booking intervals in Khartoum time: hours, days and month ends, leap
// years included, and what a day or month booking with a time is.
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "rentals/interval.hpp"

namespace dv::rentals {
namespace {

std::string utc(std::int64_t at) {
  const std::time_t t = at;
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[24];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%MZ", &parts);
  return text;
}

struct Case {
  const char* start_at;
  const char* unit;
  int duration;
  const char* start;  // UTC, or "" when refused
  const char* end;
};

TEST(RentalInterval, ends_follow_the_unit_in_khartoum_time) {
  const Case cases[] = {
      {"2027-01-31", "month", 1, "2027-01-30T22:00Z", "2027-02-28T22:00Z"},
      {"2028-01-31", "month", 1, "2028-01-30T22:00Z", "2028-02-29T22:00Z"},   // leap year: still 1 March
      {"2028-01-29", "month", 1, "2028-01-28T22:00Z", "2028-02-28T22:00Z"},   // 29 February exists
      {"2028-02-29", "month", 12, "2028-02-28T22:00Z", "2029-02-28T22:00Z"},  // to 1 March 2029
      {"2027-11-30", "month", 3, "2027-11-29T22:00Z", "2028-02-29T22:00Z"},   // 30 Feb: 1 March
      {"2027-12-15", "month", 24, "2027-12-14T22:00Z", "2029-12-14T22:00Z"},
      {"2027-03-01", "day", 365, "2027-02-28T22:00Z", "2028-02-28T22:00Z"},  // lands on 29 February
      {"2027-05-10T22:30", "hour", 3, "2027-05-10T20:30Z", "2027-05-10T23:30Z"},
      {"2027-12-31T23:00", "hour", 2, "2027-12-31T21:00Z", "2027-12-31T23:00Z"},
      {"2027-05-10", "hour", 1, "2027-05-09T22:00Z", "2027-05-09T23:00Z"},  // a date alone: 00:00
      {"2027-05-10T09:00", "day", 1, "", ""},
      {"2027-05-10T09:00", "month", 1, "", ""},
  };
  for (const Case& one : cases) {
    const auto interval = interval_of(one.start_at, one.unit, one.duration);
    if (std::string(one.start).empty()) {
      EXPECT_FALSE(interval) << one.start_at << " " << one.unit;
      continue;
    }
    ASSERT_TRUE(interval) << one.start_at << " " << one.unit;
    EXPECT_EQ(utc(interval->start), one.start) << one.start_at << " " << one.unit;
    EXPECT_EQ(utc(interval->end), one.end) << one.start_at << " " << one.unit;
  }
}

TEST(RentalInterval, midnight_is_khartoum_midnight) {
  // 21:59 UTC is 23:59 in Khartoum; 22:00 UTC already the next day.
  const auto day = *interval_of("2027-05-10", "day", 1);
  EXPECT_EQ(khartoum_midnight(day.start + 23 * 3600 + 59 * 60), day.start);
  EXPECT_EQ(khartoum_midnight(day.end), day.end);
  EXPECT_EQ(khartoum_midnight(day.end - 1), day.start);
}

}  // namespace
}  // namespace dv::rentals
