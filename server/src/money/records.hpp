#pragma once
// The money area's records as stored and as answers show them: charges,
// receipts (payments) and payouts. What other areas call is charges.hpp.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/listing.hpp"

namespace dv::money {

// Stored receipts carry this purpose; it is not one POST /files accepts.
inline constexpr std::string_view receipt_purpose = "receipt";

struct Charge {
  std::string id;
  std::string kind;
  std::string subject_id;
  std::string subject_number;
  std::string payer_id;
  std::int64_t amount_cents = 0;
  std::string currency;
  std::string status;
  bool subject_cancelled = false;
  bool refund_due = false;
};
std::optional<Charge> find_charge(db::Connection& db, const std::string& id);
// The charge as its record's `charge` member shows it to `viewer`.
nlohmann::json charge_record(db::Connection& db, const std::string& id, const auth::User& viewer);

// Calls the kind's on_paid handler, when its area registered one
// (charges.cpp, where the handlers are kept).
void tell_paid(db::Connection& db, const Charge& charge, const auth::User& staff);

// What people call the record: "Shipment #1042" and its Arabic twin.
struct SubjectName {
  std::string ar, en;
};
SubjectName subject_name(const Charge& charge);

// Stores a receipt for the charge and makes it processing. The caller has
// checked can_pay and holds the write transaction.
std::string add_receipt(db::Connection& db, const std::filesystem::path& data_dir, const Charge& charge,
                        const std::string& uploader_id, std::string_view content_type, std::string_view bytes,
                        const std::optional<std::string>& note, std::optional<std::int64_t> at = std::nullopt);

// A receipt as the rules judge it, with its charge.
struct Payment {
  std::string id;
  std::string status;
  std::int64_t refunded_cents = 0;
  Charge charge;
};
std::optional<Payment> find_payment(db::Connection& db, const std::string& id);

// A receipt as the staff's list shows it.
nlohmann::json payment_record(db::Connection& db, const std::string& id);
// GET /payments for a receipt status ("" for every receipt), and one entry of it.
http::ListSql<std::string> payment_list_sql(const std::string& status);
nlohmann::json payment_json(const db::Statement& row);

// A payout as its list shows it, and the list newest first.
nlohmann::json payout_record(db::Connection& db, const std::string& id);
nlohmann::json payout_json(const db::Statement& row);
http::ListSql<> payout_list_sql();

}  // namespace dv::money
