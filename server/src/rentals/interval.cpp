/*
 * Turns a booking's start date, unit and duration into a start and end in unix seconds, reckoned
 * in Khartoum time. Text is first checked as a calendar date, then moved to seconds through one
 * shared conversion that takes off the local offset. Hours and days are fixed lengths, while
 * months follow the calendar.
 */
#include "rentals/interval.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace dv::rentals {
namespace {

namespace chrono = std::chrono;

// Text without leading digits gives 0, which as a month or day then fails the calendar check.
int number(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::int64_t khartoum_time(chrono::sys_days day, int minutes = 0) {
  return chrono::duration_cast<chrono::seconds>(day.time_since_epoch()).count() + minutes * 60 - khartoum_offset;
}

}  // namespace

std::optional<chrono::year_month_day> calendar_date(std::string_view text) {
  // Longer text is let through, so a date followed by a time is accepted and its date part read.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const chrono::year_month_day date{chrono::year(number(text.substr(0, 4))),
                                    chrono::month(static_cast<unsigned>(number(text.substr(5, 2)))),
                                    chrono::day(static_cast<unsigned>(number(text.substr(8, 2))))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string date_text(chrono::sys_days day) {
  const chrono::year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

// 31 January plus one month lands on 31 February, which does not exist, so the end is the start of
// 1 March.
chrono::sys_days plus_months(chrono::year_month_day date, std::int64_t months) {
  const chrono::year_month_day end = date + chrono::months(months);
  // A client never gets less than the months paid for: a day the end month
  // lacks ends at the start of the day after that month.
  return end.ok() ? chrono::sys_days(end) : chrono::sys_days(end.year() / end.month() / chrono::last) + chrono::days(1);
}

std::int64_t khartoum_start(chrono::sys_days day) { return khartoum_time(day); }

std::int64_t latest_end() { return khartoum_time(chrono::year(10000) / 1 / 1); }

chrono::sys_days khartoum_day(std::int64_t at) {
  // The offset is added before rounding down, so late evening in UTC can already be the next day
  // here.
  return chrono::floor<chrono::days>(chrono::sys_seconds(chrono::seconds(at + khartoum_offset)));
}

std::optional<Interval> interval_of(std::string_view start_at, std::string_view unit, std::int64_t duration) {
  const auto day = calendar_date(start_at);
  if (!day) return std::nullopt;
  // Sixteen characters is a date with hours and minutes, such as 2030-05-01T09:30, which gives 570
  // minutes. Only hourly bookings may carry a time.
  const bool has_time = start_at.size() == 16;
  if (has_time && unit != "hour") return std::nullopt;
  const chrono::year_month_day date = *day;
  const int minutes = has_time ? number(start_at.substr(11, 2)) * 60 + number(start_at.substr(14, 2)) : 0;
  Interval interval;
  interval.start = khartoum_time(date, minutes);
  if (unit == "hour") {
    interval.end = interval.start + duration * 3600;
  } else if (unit == "day") {
    interval.end = interval.start + duration * 86'400;
  } else if (unit == "month") {
    interval.end = khartoum_time(plus_months(date, duration));
  } else {
    return std::nullopt;
  }
  return interval;
}

std::int64_t khartoum_midnight(std::int64_t at) { return khartoum_time(khartoum_day(at)); }

}  // namespace dv::rentals
