#include "procurement/quote_lines.hpp"

namespace dv::procurement {

std::int64_t line_total(std::int64_t unit_price_cents, std::int64_t quantity_hundredths) {
  // Checked before multiplying: the largest price times the largest quantity
  // does not fit in 64 bits.
  constexpr std::int64_t max_product = max_total_cents * 100;
  if (quantity_hundredths > 0 && unit_price_cents > max_product / quantity_hundredths) return max_total_cents + 1;
  return (unit_price_cents * quantity_hundredths + 50) / 100;
}

}  // namespace dv::procurement
