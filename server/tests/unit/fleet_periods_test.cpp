// A fleet contract's calendar: whole months, payment periods counted from the
// start date (the 31st, February in and out of leap years, shorter than a
// month, end exclusive), their amounts, and when each period is due.
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fleet/periods.hpp"
#include "rentals/interval.hpp"

namespace dv::fleet {
namespace {

std::string utc(std::int64_t at) {
  const std::time_t t = at;
  std::tm parts{};
  gmtime_r(&t, &parts);
  char text[24];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%MZ", &parts);
  return text;
}

std::int64_t unix_of(const char* utc_text) {
  std::tm parts{};
  strptime(utc_text, "%Y-%m-%dT%H:%MZ", &parts);
  return timegm(&parts);
}

// "start..end amount; ..." with the end exclusive.
std::string periods_text(const Contract& contract, const std::vector<Price>& prices) {
  std::string text;
  for (const Period& period : periods_of(contract, prices))
    text += (text.empty() ? "" : "; ") + rentals::date_text(period.start) + ".." + rentals::date_text(period.end) +
            " " + std::to_string(period.amount);
  return text;
}

struct Case {
  const char* start_date;
  const char* end_date;  // last day of use
  int whole;             // whole months, 0 when not whole
  const char* periods;   // with a price of 1 cent a day
};

TEST(FleetPeriods, periods_are_counted_from_the_start_date_and_cut_at_the_end) {
  const Case cases[] = {
      {"2027-01-31", "2027-04-30", 3,
       "2027-01-31..2027-03-01 29; 2027-03-01..2027-03-31 30; 2027-03-31..2027-05-01 31"},
      {"2027-03-10", "2027-03-24", 0, "2027-03-10..2027-03-25 15"},
      {"2028-01-15", "2028-03-20", 0, "2028-01-15..2028-02-15 31; 2028-02-15..2028-03-15 29; 2028-03-15..2028-03-21 6"},
      {"2028-01-29", "2028-03-28", 2, "2028-01-29..2028-02-29 31; 2028-02-29..2028-03-29 29"},
      {"2027-01-29", "2027-03-28", 2, "2027-01-29..2027-03-01 31; 2027-03-01..2027-03-29 28"},
      {"2027-01-30", "2027-03-29", 2, "2027-01-30..2027-03-01 30; 2027-03-01..2027-03-30 29"},
      {"2027-01-31", "2027-02-28", 1, "2027-01-31..2027-03-01 29"},
      {"2027-03-01", "2027-03-31", 1, "2027-03-01..2027-04-01 31"},
      {"2027-03-01", "2027-03-30", 0, "2027-03-01..2027-03-31 30"},
      {"2027-06-05", "2027-06-05", 0, "2027-06-05..2027-06-06 1"},  // one day of use
      {"2027-12-31", "2028-02-28", 0, "2027-12-31..2028-01-31 31; 2028-01-31..2028-02-29 29"},
      {"2027-12-31", "2028-02-29", 2, "2027-12-31..2028-01-31 31; 2028-01-31..2028-03-01 30"},
  };
  for (const Case& c : cases) {
    const auto contract = contract_of(c.start_date, c.end_date);
    ASSERT_TRUE(contract) << c.start_date;
    EXPECT_EQ(whole_months(*contract).value_or(0), c.whole) << c.start_date << " to " << c.end_date;
    EXPECT_EQ(periods_text(*contract, {{"day", 1}}), c.periods) << c.start_date << " to " << c.end_date;
  }
}

TEST(FleetPeriods, a_long_contract_on_the_31st_does_not_drift) {
  const auto contract = contract_of("2027-01-31", "2028-12-30");
  ASSERT_TRUE(contract);
  EXPECT_EQ(whole_months(*contract).value_or(0), 23);
  const auto periods = periods_of(*contract, {{"month", 100}});
  ASSERT_EQ(periods.size(), 23u);
  EXPECT_EQ(rentals::date_text(periods[12].start), "2028-01-31");
  EXPECT_EQ(rentals::date_text(periods[13].start), "2028-03-01");  // 31 February 2028: 1 March
  EXPECT_EQ(rentals::date_text(periods[14].start), "2028-03-31");  // back on the 31st
  EXPECT_EQ(whole_months(*contract_of("2027-12-15", "2029-12-14")).value_or(0), 24);
}

TEST(FleetPeriods, the_periods_make_the_contract_total_in_day_and_month_prices) {
  struct Priced {
    const char* start_date;
    const char* end_date;
    std::vector<Price> prices;
    std::int64_t total;
    std::vector<std::int64_t> amounts;
  };
  const Priced cases[] = {
      // 90 days, three months: day prices by the period's days, month prices once a period.
      {"2027-01-31", "2027-04-30", {{"day", 1000}, {"month", 50000}}, 90 * 1000 + 3 * 50000, {79000, 80000, 81000}},
      {"2028-01-15", "2028-03-20", {{"day", 1000}, {"day", 250}}, 66 * 1250, {31 * 1250, 29 * 1250, 6 * 1250}},
      {"2028-01-29", "2028-03-28", {{"month", 99999}, {"month", 1}}, 200000, {100000, 100000}},
      {"2027-03-10", "2027-03-24", {{"day", 333}}, 15 * 333, {15 * 333}},
  };
  for (const Priced& c : cases) {
    const auto contract = *contract_of(c.start_date, c.end_date);
    EXPECT_EQ(contract_total(contract, c.prices), c.total) << c.start_date;
    std::vector<std::int64_t> amounts;
    std::int64_t sum = 0;
    for (const Period& period : periods_of(contract, c.prices)) {
      amounts.push_back(period.amount);
      sum += period.amount;
    }
    EXPECT_EQ(amounts, c.amounts) << c.start_date;
    EXPECT_EQ(sum, c.total) << c.start_date;
  }
}

TEST(FleetPeriods, a_period_is_due_at_its_khartoum_midnight_but_never_sooner_than_the_usual_time) {
  struct Due {
    const char* period_start;
    const char* approved_at;  // UTC
    int unpaid_hours;
    const char* due;  // UTC
  };
  const Due cases[] = {
      {"2027-03-01", "2027-02-20T09:00Z", 24, "2027-02-28T22:00Z"},  // 00:00 Khartoum is 22:00 UTC the day before
      {"2027-03-01", "2027-02-27T22:00Z", 24, "2027-02-28T22:00Z"},  // exactly the usual time before
      {"2027-03-01", "2027-02-28T21:00Z", 24, "2027-03-01T21:00Z"},  // approved an hour before: moved
      {"2027-03-01", "2027-03-01T05:00Z", 48, "2027-03-03T05:00Z"},  // approved after the start
  };
  for (const Due& c : cases) {
    const Day start{*rentals::calendar_date(c.period_start)};
    EXPECT_EQ(utc(due_at(start, unix_of(c.approved_at), c.unpaid_hours)), c.due) << c.approved_at;
  }
}

}  // namespace
}  // namespace dv::fleet
