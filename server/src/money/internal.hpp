#pragma once
// Pieces the money area's files share; not for other areas (charges.hpp is).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "http/router.hpp"
#include "notifications/notify.hpp"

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

bool is_payer_or_staff(const Charge& charge, const auth::User& viewer);
bool can_pay(const Charge& charge, const auth::User& viewer);

// Calls the kind's on_paid handler, when its area registered one.
void tell_paid(db::Connection& db, const Charge& charge, const auth::User& staff);

void register_payment_routes(http::Router& router);  // payments.cpp
void register_payout_routes(http::Router& router);   // payouts.cpp

// What people call the record: "Shipment #1042" and its Arabic twin.
struct SubjectName {
  std::string ar, en;
};
SubjectName subject_name(const Charge& charge);

// The console screen a person opens for the record, without the language.
std::string subject_link(const Charge& charge, bool staff);

// Stores a receipt for the charge and makes it processing. The caller has
// checked can_pay and holds the write transaction.
std::string add_receipt(db::Connection& db, const std::filesystem::path& data_dir, const Charge& charge,
                        const std::string& uploader_id, std::string_view content_type, std::string_view bytes,
                        const std::optional<std::string>& note, std::optional<std::int64_t> at = std::nullopt);

}  // namespace dv::money
