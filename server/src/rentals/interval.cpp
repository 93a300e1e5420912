#include "rentals/interval.hpp"

#include <charconv>

namespace dv::rentals {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(std::int64_t y, int m) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

int number(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::int64_t khartoum_time(std::int64_t y, int m, int d, int minutes) {
  return days_from_civil(y, m, d) * 86'400 + minutes * 60 - khartoum_offset;
}

}  // namespace

std::optional<Interval> interval_of(std::string_view start_at, std::string_view unit, std::int64_t duration) {
  if (start_at.size() < 10) return std::nullopt;
  const bool has_time = start_at.size() == 16;
  if (has_time && unit != "hour") return std::nullopt;
  const std::int64_t y = number(start_at.substr(0, 4));
  const int m = number(start_at.substr(5, 2));
  const int d = number(start_at.substr(8, 2));
  const int minutes = has_time ? number(start_at.substr(11, 2)) * 60 + number(start_at.substr(14, 2)) : 0;
  Interval interval;
  interval.start = khartoum_time(y, m, d, minutes);
  if (unit == "hour") {
    interval.end = interval.start + duration * 3600;
  } else if (unit == "day") {
    interval.end = interval.start + duration * 86'400;
  } else if (unit == "month") {
    const std::int64_t months = y * 12 + (m - 1) + duration;
    const std::int64_t end_y = months / 12;
    const int end_m = static_cast<int>(months % 12) + 1;
    // A client never gets less than the months paid for.
    interval.end = d <= days_in_month(end_y, end_m) ? khartoum_time(end_y, end_m, d, 0)
                                                    : khartoum_time(end_y, end_m, days_in_month(end_y, end_m), 0) + 86'400;
  } else {
    return std::nullopt;
  }
  return interval;
}

std::int64_t khartoum_midnight(std::int64_t at) {
  const std::int64_t local = at + khartoum_offset;
  const std::int64_t day = local >= 0 ? local / 86'400 : (local - 86'399) / 86'400;
  return day * 86'400 - khartoum_offset;
}

}  // namespace dv::rentals
