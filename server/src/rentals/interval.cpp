#include "rentals/interval.hpp"

#include <charconv>
#include <chrono>

namespace dv::rentals {
namespace {

namespace chrono = std::chrono;

int number(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::int64_t khartoum_time(chrono::sys_days day, int minutes = 0) {
  return chrono::duration_cast<chrono::seconds>(day.time_since_epoch()).count() + minutes * 60 - khartoum_offset;
}

}  // namespace

std::optional<Interval> interval_of(std::string_view start_at, std::string_view unit, std::int64_t duration) {
  if (start_at.size() < 10) return std::nullopt;
  const bool has_time = start_at.size() == 16;
  if (has_time && unit != "hour") return std::nullopt;
  const chrono::year_month_day date{chrono::year(number(start_at.substr(0, 4))),
                                    chrono::month(static_cast<unsigned>(number(start_at.substr(5, 2)))),
                                    chrono::day(static_cast<unsigned>(number(start_at.substr(8, 2))))};
  if (!date.ok()) return std::nullopt;
  const int minutes = has_time ? number(start_at.substr(11, 2)) * 60 + number(start_at.substr(14, 2)) : 0;
  Interval interval;
  interval.start = khartoum_time(date, minutes);
  if (unit == "hour") {
    interval.end = interval.start + duration * 3600;
  } else if (unit == "day") {
    interval.end = interval.start + duration * 86'400;
  } else if (unit == "month") {
    const chrono::year_month_day end = date + chrono::months(duration);
    // A client never gets less than the months paid for: a day the end month
    // lacks ends at the start of the day after that month.
    interval.end = end.ok() ? khartoum_time(end)
                            : khartoum_time(chrono::sys_days(end.year() / end.month() / chrono::last) + chrono::days(1));
  } else {
    return std::nullopt;
  }
  return interval;
}

std::int64_t khartoum_midnight(std::int64_t at) {
  const auto local = chrono::sys_seconds(chrono::seconds(at + khartoum_offset));
  return khartoum_time(chrono::floor<chrono::days>(local));
}

}  // namespace dv::rentals
