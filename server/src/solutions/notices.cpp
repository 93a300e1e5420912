#include "solutions/notices.hpp"

#include "money/charges.hpp"
#include "notifications/notices.hpp"

namespace dv::solutions {
namespace {

notifications::About about(const Solution& solution) {
  return {notifications::Kind::solution, solution.id, solution.number};
}

notifications::Params params(const Solution& solution) {
  return {{"amount", solution.offer_amount ? money::money_text(*solution.offer_amount, solution.currency) : ""}};
}

}  // namespace

void tell_client(db::Connection& db, const Solution& solution, std::string_view key) {
  notifications::tell(db, solution.organization_id, key, about(solution), params(solution));
}

void tell_staff(db::Connection& db, const Solution& solution, std::string_view key) {
  notifications::tell_staff(db, key, about(solution), params(solution));
}

void tell_other_side(db::Connection& db, const auth::User& actor, const Solution& solution, std::string_view key) {
  if (auth::is_staff(actor))
    tell_client(db, solution, key);
  else
    tell_staff(db, solution, key);
}

}  // namespace dv::solutions
