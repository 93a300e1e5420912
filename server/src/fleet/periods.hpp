#pragma once
// The calendar of a fleet contract: its length in days and months, its
// monthly payment periods and what each costs, and when each is due.
// Dates are Khartoum calendar days; the contract runs from its start date
// to the day after its end date (exclusive).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dv::fleet {

using Day = std::chrono::sys_days;

struct Contract {
  Day start;
  Day end;  // exclusive: the day after the last day of use
};
// From the request's days of use ("YYYY-MM-DD", both included).
std::optional<Contract> contract_of(const std::string& start_date, const std::string& end_date);

std::int64_t days_of(const Contract& contract);
// n when the contract is exactly n >= 1 whole months from its start; else nothing.
std::optional<std::int64_t> whole_months(const Contract& contract);
// Start + `months` by the bookings' month rule.
Day months_on(Day start, std::int64_t months);

// One offered vehicle's price: per day or per month, in cents.
struct Price {
  std::string unit;  // day or month
  std::int64_t cents = 0;
};
// Σ price × days (day) or price × months (month); month prices need whole months.
std::int64_t contract_total(const Contract& contract, const std::vector<Price>& prices);

struct Period {
  Day start;
  Day end;                  // exclusive
  std::int64_t amount = 0;  // cents, over every offered vehicle
};
// Month by month from the start, each counted from the start date, the last
// cut at the contract's end; together they make contract_total().
std::vector<Period> periods_of(const Contract& contract, const std::vector<Price>& prices);

// 00:00 in Khartoum on the period's start, or the approval + `unpaid_hours`
// when that is later: a client always has the usual time to pay.
std::int64_t due_at(Day period_start, std::int64_t approved_at, int unpaid_hours);

}  // namespace dv::fleet
