/*
 * Turns events in a quote request's life into notices: each function picks the recipients and a
 * key, and about() ties the notice to the request's id and number.
 */
#include "procurement/notices.hpp"

#include <utility>

#include "notifications/notices.hpp"

namespace dv::procurement {
namespace {

notifications::About about(const Request& request) {
  return {notifications::Kind::quote_request, request.id, request.number};
}

}  // namespace

void tell_invited(db::Connection& db, const Request& request, const std::vector<std::string>& supplier_ids) {
  for (const auto& supplier_id : supplier_ids)
    notifications::tell(db, supplier_id, "procurement.invited", about(request));
}

void tell_raised(db::Connection& db, const Request& request, bool by_staff) {
  // When staff raise a request that has no organization, nobody is told.
  if (!by_staff)
    notifications::tell_staff(db, "procurement.raised", about(request));
  else if (request.organization_id)
    notifications::tell(db, *request.organization_id, "procurement.raised_for_client", about(request));
}

void tell_outcome(db::Connection& db, const Request& request, const std::optional<std::string>& winner_id) {
  std::vector<std::pair<std::string, std::string>> asked;  // supplier, quote
  {
    // The rows are collected and the statement's scope closed first, so no query is open while
    // tell uses the connection.
    auto rows = db.query("SELECT supplier_id, id FROM supplier_quotes WHERE request_id = ?", request.id);
    while (rows.step()) asked.emplace_back(rows.text(0), rows.text(1));
  }
  for (const auto& [supplier_id, quote_id] : asked) {
    // With winner q2, the supplier of q2 gets won and that of q1 lost; without a winner both get
    // closed.
    const char* key = !winner_id               ? "procurement.closed"
                      : quote_id == *winner_id ? "procurement.won"
                                               : "procurement.lost";
    notifications::tell(db, supplier_id, key, about(request));
  }
}

}  // namespace dv::procurement
