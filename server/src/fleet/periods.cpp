/*
 * Turns two dates into a half-open span of days and cuts it into monthly pieces with amounts. The
 * total and the periods are worked out separately, and they agree only if month prices are used on
 * a span of whole months, which callers must check with whole_months() first.
 */
#include "fleet/periods.hpp"

#include <algorithm>

#include "rentals/interval.hpp"

namespace dv::fleet {

std::optional<Contract> contract_of(const std::string& start_date, const std::string& end_date) {
  const auto start = rentals::calendar_date(start_date);
  const auto last = rentals::calendar_date(end_date);
  if (!start || !last) return std::nullopt;
  return Contract{Day(*start), Day(*last) + std::chrono::days(1)};
}

std::int64_t days_of(const Contract& contract) { return (contract.end - contract.start).count(); }

Day months_on(Day start, std::int64_t months) {
  return rentals::plus_months(std::chrono::year_month_day(start), months);
}

std::optional<std::int64_t> whole_months(const Contract& contract) {
  // A month is at least 28 days: no more than this many can fit.
  for (std::int64_t n = 1; n <= days_of(contract) / 28; ++n) {
    // From 1 March to the exclusive end 1 May there are 61 days, so n may reach 2, and the second
    // boundary meets the end.
    const Day boundary = months_on(contract.start, n);
    if (boundary == contract.end) return n;
    if (boundary > contract.end) break;
  }
  return std::nullopt;
}

std::int64_t contract_total(const Contract& contract, const std::vector<Price>& prices) {
  const std::int64_t days = days_of(contract);
  const std::int64_t months = whole_months(contract).value_or(0);
  std::int64_t total = 0;
  for (const Price& price : prices) total += price.cents * (price.unit == "month" ? months : days);
  return total;
}

std::vector<Period> periods_of(const Contract& contract, const std::vector<Price>& prices) {
  std::vector<Period> periods;
  for (std::int64_t k = 0;; ++k) {
    const Day start = months_on(contract.start, k);
    if (start >= contract.end) break;
    Period period{start, std::min(months_on(contract.start, k + 1), contract.end)};
    const std::int64_t days = (period.end - period.start).count();
    // A month price is charged in full even for a cut period. Over those 61 days, 1000 cents a day
    // gives 31000 and 30000, together contract_total()'s 61000.
    for (const Price& price : prices) period.amount += price.unit == "month" ? price.cents : price.cents * days;
    periods.push_back(period);
  }
  return periods;
}

std::int64_t due_at(Day period_start, std::int64_t approved_at, int unpaid_hours) {
  return std::max(rentals::khartoum_start(period_start), approved_at + std::int64_t{unpaid_hours} * 3600);
}

}  // namespace dv::fleet
