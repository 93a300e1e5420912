// Demo money: where clients transfer to, the platform's commissions, and
// payees owed in both currencies with payouts made before. Delivery orders,
// their charges and receipts come with the delivery seed.
#include <ctime>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "money/charges.hpp"
#include "platform/settings.hpp"
#include "seed/seed.hpp"

namespace dv::seed {
namespace {

std::string user_id(db::Connection& db, const char* email) {
  auto row = db.query("SELECT id FROM users WHERE email = ?", email);
  return row.step() ? row.text(0) : std::string();
}

std::string date_of(std::int64_t unix_seconds) {
  const auto time = static_cast<std::time_t>(unix_seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char date[11];
  std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
  return date;
}

struct Earned {
  const char* payee;  // e-mail
  std::string_view source;
  const char* number;
  std::int64_t gross_cents;
  const char* currency;
  int days_ago;
};

}  // namespace

void money(db::Connection& db, const Demo& demo) {
  platform::set_setting(db, "commission_delivery", 12);
  platform::set_setting(db, "commission_rental", 15);

  struct Bank {
    const char* bank;
    const char* name;
    const char* number;
    const char* currency;
    bool active;
  };
  const Bank banks[] = {
      {"بنك الخرطوم", "دنفلو للخدمات اللوجستية", "1002-448-310572", "SDG", true},
      {"بنك أم درمان الوطني", "دنفلو للخدمات اللوجستية", "2210-093-774105", "SDG", true},
      {"Faisal Islamic Bank (Sudan)", "Dunvelo Logistics Ltd", "USD-0451-880213", "USD", true},
      {"بنك النيلين", "دنفلو للخدمات اللوجستية", "0087-120-556301", "SDG", false},  // closed account
  };
  for (const auto& bank : banks)
    db.run(
        "INSERT INTO bank_accounts (id, bank_name, account_name, account_number, currency, active) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        db::new_id(), bank.bank, bank.name, bank.number, bank.currency, bank.active);

  // The partner earns from bookings in both currencies; the driver also
  // drove a booking paid in dollars (the delivery seed adds the driver's
  // shipments in pounds).
  const Earned earned[] = {
      {"partner@dunvelo.test", money::rental, "3007", 18'000'000, "SDG", 40},
      {"partner@dunvelo.test", money::rental, "3012", 24'500'000, "SDG", 12},
      {"partner@dunvelo.test", money::rental, "3015", 45'000, "USD", 6},
      {"partner@dunvelo.test", money::rental, "3019", 32'050, "USD", 2},
      {"driver@dunvelo.test", money::rental, "3004", 12'000, "USD", 30},
      {"driver@dunvelo.test", money::rental, "3016", 9'500, "USD", 4},
  };
  const auto now = auth::unix_now();
  std::vector<std::int64_t> ids;
  for (const auto& item : earned) {
    const auto id =
        money::add_earning(db, {user_id(db, item.payee), item.source, db::new_id(), item.number, item.gross_cents,
                                money::commission_percent(db, item.source), item.currency});
    db.run("UPDATE earnings SET at = ? WHERE id = ?", now - item.days_ago * 86'400, id);
    ids.push_back(id);
  }

  // Payouts made before: the oldest earning of the partner and of the driver.
  const auto admin = user_id(db, "admin@dunvelo.test");
  const std::pair<std::int64_t, const char*> paid[] = {{ids[0], "KHB-TRF-880341"}, {ids[4], "FIB-SWIFT-20931"}};
  for (const auto& [earning, reference] : paid) {
    auto row = db.query("SELECT payee_id, currency, net_cents, at FROM earnings WHERE id = ?", earning);
    row.step();
    const auto payout = db::new_id();
    const auto paid_on = row.integer(3) + 5 * 86'400;
    db.run(
        "INSERT INTO payouts (id, payee_id, currency, amount_cents, reference, paid_at, by_id, at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        payout, row.text(0), row.text(1), row.integer(2), reference, date_of(paid_on), admin, paid_on);
    db.run("UPDATE earnings SET payout_id = ? WHERE id = ?", payout, earning);
  }
  demo.out << "Money: bank accounts in SDG and USD, commissions 12% (delivery) and 15% (rental), "
              "partner@ and driver@ owed in both currencies.\n";
}

}  // namespace dv::seed
