#pragma once
// A booking's interval [start, end) from what the client asked, read in
// Khartoum time (UTC+2 all year, no summer time).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dv::rentals {

inline constexpr std::int64_t khartoum_offset = 2 * 3600;

struct Interval {
  std::int64_t start = 0;  // unix seconds
  std::int64_t end = 0;
};

// `start_at` as the request rules let it through: "YYYY-MM-DD" or
// "YYYY-MM-DDTHH:MM" (a real date and time). Hours start at the time given
// (00:00 for a date alone); days and months start at 00:00 of the date and
// take no time (nothing then). Months end on the same day of the month n
// months on, or at the start of the day after that month when it is shorter.
std::optional<Interval> interval_of(std::string_view start_at, std::string_view unit, std::int64_t duration);

// The latest end of a booking: 00:00 in Khartoum of 1 January 10000, so
// that its last day is 9999-12-31. Dates are written with four-digit years,
// and a later end could be stored but not answered.
std::int64_t latest_end();

// "YYYY-MM-DD" as a calendar day; nothing when it is not a real date.
std::optional<std::chrono::year_month_day> calendar_date(std::string_view text);
// A calendar day as "YYYY-MM-DD".
std::string date_text(std::chrono::sys_days day);

// `date` + `months` months: the same day of the month that many months on,
// or, when that month is shorter, the first day of the month after it.
std::chrono::sys_days plus_months(std::chrono::year_month_day date, std::int64_t months);

// 00:00 in Khartoum of a calendar day, in unix seconds.
std::int64_t khartoum_start(std::chrono::sys_days day);

// The Khartoum calendar day holding `at`.
std::chrono::sys_days khartoum_day(std::int64_t at);

// 00:00 in Khartoum of the day holding `at`.
std::int64_t khartoum_midnight(std::int64_t at);

}  // namespace dv::rentals
