#pragma once
// The arithmetic of a supplier quote, shared by the endpoint and the demo data.
#include <cstdint>

namespace dv::procurement {

// A quote's total may not outgrow what an answer carries exactly as a number.
inline constexpr std::int64_t max_total_cents = 1'000'000'000'000'000;

// Unit price in cents × quantity in hundredths, rounded to the cent; above
// max_total_cents it gives max_total_cents + 1.
std::int64_t line_total(std::int64_t unit_price_cents, std::int64_t quantity_hundredths);

}  // namespace dv::procurement
