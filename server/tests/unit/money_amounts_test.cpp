// Amounts between answers and cents, and the commission kept of an earning.
#include <gtest/gtest.h>

#include <filesystem>

#include "auth/passwords.hpp"
#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "db/migrations.hpp"
#include "money/charges.hpp"

namespace dv {
namespace {

TEST(MoneyAmounts, CentsTravelAsNumbersWithAtMostTwoDecimals) {
  struct Case {
    double amount;
    std::int64_t cents;
    const char* shown;
  };
  // As doubles, 0.1 + 0.2 lies slightly above 0.3 and 0.07 * 100 slightly above 7, so the cents
  // must be rounded to the nearest. Going back, trailing zeros are dropped: 30 cents is shown as
  // 0.3 and 10'000 as 100.
  for (const auto& c : {Case{0.01, 1, "0.01"}, Case{0.07, 7, "0.07"}, Case{0.1 + 0.2, 30, "0.3"},
                        Case{1500.5, 150'050, "1500.5"}, Case{12345.67, 1'234'567, "12345.67"},
                        Case{100, 10'000, "100"}, Case{999999999.99, 99'999'999'999, "999999999.99"}}) {
    EXPECT_EQ(money::to_cents(c.amount), c.cents) << c.shown;
    EXPECT_EQ(money::amount_json(c.cents).dump(), c.shown);
  }
}

TEST(MoneyAmounts, EarningKeepsTheCommissionRoundedToTheCent) {
  // Both calls come before create_user, which is given a password to hash; the minimal cost keeps
  // that quick.
  auth::init_crypto();
  auth::set_hash_cost(auth::HashCost::minimal);
  char pattern[] = "/tmp/dunvelo-money-XXXXXX";
  // mkdtemp writes the real name over the X's, so pattern must be a writable array and names the
  // directory from here on.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  {
    // The inner scope closes the connection, then the database, before the directory under them is
    // removed.
    auto database = db::open(pattern);
    auto db = database->connect();
    const auto payee = auth::create_user(*db, {"Driver", "driver@example.test", "+249912000000", "driver", std::nullopt,
                                               "active", true, "ar", "password-1234"});
    struct Case {
      std::int64_t gross;
      double percent;
      std::int64_t commission;
    };
    for (const auto& c :
         {Case{10'000, 12, 1'200}, Case{333, 15, 50} /* 49.95 */, Case{1'001, 12.5, 125} /* 125.125 */,
          Case{5, 10, 1} /* half a cent, away from zero */, Case{7'700, 0, 0}, Case{7'700, 100, 7'700}}) {
      const auto id =
          money::add_earning(*db, {payee, money::delivery, db::new_id(), "1001", c.gross, c.percent, "SDG"});
      auto row = db->query("SELECT commission_cents, net_cents FROM earnings WHERE id = ?", id);
      ASSERT_TRUE(row.step());
      EXPECT_EQ(row.integer(0), c.commission) << c.gross << " at " << c.percent << "%";
      // The net is what remains after the rounded commission, not a second rounding, so the two
      // add up to the gross: 333 splits into 50 and 283.
      EXPECT_EQ(row.integer(1), c.gross - c.commission);
    }
    // Above 100 percent the payee would owe money: 101% of 100 cents leaves a net of -1.
    EXPECT_THROW(money::add_earning(*db, {payee, money::delivery, db::new_id(), "1002", 100, 101, "SDG"}),
                 std::invalid_argument);
    // A charge must ask for something; zero cents is refused.
    EXPECT_THROW(money::create_charge(*db, {.kind = money::delivery,
                                            .subject_id = db::new_id(),
                                            .subject_number = "1003",
                                            .payer_id = payee,
                                            .amount_cents = 0}),
                 std::invalid_argument);
  }
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace dv
