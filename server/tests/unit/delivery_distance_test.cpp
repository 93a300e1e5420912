// The distance the fee is priced by: great-circle kilometres to 0.1 km.
#include <gtest/gtest.h>

#include "delivery/pricing.hpp"

namespace {

TEST(DeliveryDistance, GreatCircleKilometresRoundedToATenth) {
  struct Case {
    const char* what;
    double lat1, lng1, lat2, lng2;
    double km;
  };
  const Case cases[] = {
      {"same point", 15.5, 32.5, 15.5, 32.5, 0.0},
      {"a tenth of a degree of latitude", 15.0, 32.0, 15.1, 32.0, 11.1},
      {"a degree of longitude at the equator", 0.0, 30.0, 0.0, 31.0, 111.2},
      // Khartoum to Port Sudan, as the crow flies.
      {"across the country", 15.5007, 32.5599, 19.6158, 37.2164, 673.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(dv::delivery::distance_km(c.lat1, c.lng1, c.lat2, c.lng2), c.km) << c.what;
    EXPECT_DOUBLE_EQ(dv::delivery::distance_km(c.lat2, c.lng2, c.lat1, c.lng1), c.km) << c.what << ", reversed";
  }
}

}  // namespace
