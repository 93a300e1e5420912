#include "money/routes.hpp"

#include "files/store.hpp"
#include "money/internal.hpp"

namespace dv::money {
namespace {

// Where to transfer the money to, for anyone about to pay.
http::Reply bank_accounts(http::Context& ctx) {
  auto rows = ctx.db.query(
      "SELECT id, bank_name, account_name, account_number, currency FROM bank_accounts WHERE active = 1 "
      "ORDER BY currency, bank_name, id");
  http::Json list = http::Json::array();
  while (rows.step())
    list.push_back({{"id", rows.text(0)},
                    {"bank_name", rows.text(1)},
                    {"account_name", rows.text(2)},
                    {"account_number", rows.text(3)},
                    {"currency", rows.text(4)}});
  return http::data(std::move(list));
}

// A receipt is its charge's payer's too, also when staff uploaded it for them.
bool payer_of_receipt(db::Connection& db, const auth::User& user, const files::StoredFile& file) {
  return db
      .query(
          "SELECT 1 FROM payments JOIN charges ON charges.id = payments.charge_id "
          "WHERE payments.receipt_file_id = ? AND charges.payer_id = ?",
          file.id, user.id)
      .step();
}

}  // namespace

void register_routes(http::Router& router) {
  files::let_see(receipt_purpose, payer_of_receipt);
  router.get("/reference/bank-accounts", http::access::signed_in, bank_accounts);
  register_payment_routes(router);
  register_payout_routes(router);
}

}  // namespace dv::money
