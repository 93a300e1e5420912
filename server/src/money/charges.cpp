/*
 * Creates charges and earnings, closes the charges of a cancelled record, converts cents to text
 * and numbers, and seeds receipts for demos. Areas register a handler per charge kind with
 * on_paid, and tell_paid later finds and runs it; the two share one map behind a mutex. The
 * functions write through the caller's connection and begin no transaction themselves, so a caller
 * whose writes must stand or fall together has to hold one.
 */
#include "money/charges.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "money/records.hpp"
#include "platform/settings.hpp"
#include "rules/enums.hpp"

namespace dv::money {
namespace {

bool is_kind(std::string_view kind) {
  return kind == delivery || kind == rental || kind == fleet_period || kind == solution;
}

bool is_currency(std::string_view currency) { return currency == "SDG" || currency == "USD"; }

struct Handlers {
  std::mutex mutex;
  std::map<std::string, PaidHandler, std::less<>> by_kind;
};
Handlers& handlers() {
  // Built on the first call, so registering a handler during another file's static initialization
  // does not depend on the order of files.
  static Handlers all;
  return all;
}

// A small PDF that says what it stands for, so a demo's "View receipt" opens something.
std::string demo_receipt_pdf(const Charge& charge) {
  std::ostringstream text;
  text << "BT /F1 14 Tf 40 120 Td (Demo bank transfer receipt) Tj 0 -24 Td (" << charge.kind << " #"
       << charge.subject_number << ": " << money_text(charge.amount_cents, charge.currency) << ") Tj ET";
  const std::string stream = text.str();
  // objects[n] becomes PDF object n + 1, and references such as "2 0 R" rely on that order:
  // catalog, page tree, page, contents, font.
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 180] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t n = 0; n < std::size(objects); ++n) {
    // Taken before the object is appended, so it points at the first byte of its "n 0 obj" line.
    // The first offset is 9, the length of the header line.
    offsets.push_back(pdf.size());
    pdf += std::to_string(n + 1) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // The table has one entry more than there are objects, because entry 0 heads the free list: five
  // objects give 6 here and in the trailer's Size.
  pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (auto offset : offsets) {
    // A cross-reference entry must be exactly 20 bytes, line end included, which is why a space
    // precedes the newline; the 21st byte is the terminator.
    char line[21];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

}  // namespace

void tell_paid(db::Connection& db, const Charge& charge, const auth::User& staff) {
  // The handler is copied out and runs after the lock is released, so one that itself calls
  // on_paid or tell_paid does not deadlock on the mutex. A kind without a handler is passed over
  // silently.
  PaidHandler handler;
  {
    std::lock_guard lock(handlers().mutex);
    auto found = handlers().by_kind.find(charge.kind);
    if (found == handlers().by_kind.end()) return;
    handler = found->second;
  }
  handler(db, charge.subject_id, staff);
}

std::string amount_text(std::int64_t cents) {
  // The negation is done unsigned because the smallest int64 has no positive twin in the signed
  // type. For -5 the size is 5, which prints as "-0.05".
  const auto size = cents < 0 ? 0 - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", cents < 0 ? "-" : "", size / 100, size % 100);
  return text;
}

std::string money_text(std::int64_t cents, std::string_view currency) {
  return amount_text(cents) + " " + std::string(currency);
}

std::string create_charge(db::Connection& db, const NewCharge& charge) {
  // All three checks come before the insert, so a refused charge leaves no row behind.
  if (!is_kind(charge.kind)) throw std::invalid_argument("unknown charge kind " + std::string(charge.kind));
  if (!is_currency(charge.currency)) throw std::invalid_argument("unknown currency " + charge.currency);
  if (charge.amount_cents < 1) throw std::invalid_argument("a charge is at least one cent");
  const std::string id = db::new_id();
  db.run(
      "INSERT INTO charges (id, kind, subject_id, subject_number, payer_id, amount_cents, currency, "
      "period_start, period_end, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, charge.kind, charge.subject_id, charge.subject_number, charge.payer_id, charge.amount_cents, charge.currency,
      charge.period_start, charge.period_end, auth::unix_now());
  if (charge.due_at) db.run("UPDATE charges SET due_at = ? WHERE id = ?", *charge.due_at, id);
  return id;
}

void subject_cancelled(db::Connection& db, std::string_view kind, const std::string& subject_id) {
  // Each CASE sees the row as it was before the update, so the order of the SET clauses does not
  // matter. A charge in processing gets only the flag, which the later decision on its receipt
  // reads.
  db.run(
      "UPDATE charges SET subject_cancelled = 1, "
      "refund_due = CASE WHEN status = 'paid' THEN 1 ELSE refund_due END, "
      "status = CASE WHEN status = 'unpaid' THEN 'void' ELSE status END "
      "WHERE kind = ? AND subject_id = ?",
      kind, subject_id);
}

void on_paid(std::string_view kind, PaidHandler handler) {
  std::lock_guard lock(handlers().mutex);
  // A second registration for the same kind replaces the first.
  handlers().by_kind[std::string(kind)] = std::move(handler);
}

// Example at 10 percent with two parts of 105 cents: the first keeps 11 (10.5 rounded up), the
// second 21 - 11 = 10, together 21 as for 210 at once. Rounding each part alone would keep 22.
std::int64_t add_earning(db::Connection& db, const NewEarning& earning) {
  if (!is_kind(earning.source)) throw std::invalid_argument("unknown earning source " + std::string(earning.source));
  if (!is_currency(earning.currency)) throw std::invalid_argument("unknown currency " + earning.currency);
  if (earning.gross_cents < 0 || earning.gross_before_cents < 0 || earning.commission_percent < 0 ||
      earning.commission_percent > 100)
    throw std::invalid_argument("an earning needs a gross of 0 or more and a commission of 0 to 100 percent");
  // The part's commission is the running total's less what was kept before,
  // so parts add up to the whole.
  const std::int64_t commission =
      commission_cents(earning.gross_before_cents + earning.gross_cents, earning.commission_percent) -
      commission_cents(earning.gross_before_cents, earning.commission_percent);
  db.run(
      "INSERT INTO earnings (payee_id, source, subject_id, subject_number, gross_cents, commission_cents, net_cents, "
      "currency, at, charge_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      earning.payee_id, earning.source, earning.subject_id, earning.subject_number, earning.gross_cents, commission,
      earning.gross_cents - commission, earning.currency, auth::unix_now(), earning.charge_id);
  return db.last_insert_rowid();
}

std::int64_t commission_cents(std::int64_t gross_cents, double percent) {
  // llround rounds halves away from zero.
  return std::llround(static_cast<double>(gross_cents) * percent / 100.0);
}

double commission_percent(db::Connection& db, std::string_view source) {
  // Every source other than rental reads the delivery setting. A value that is not a number counts
  // as 0, like an unset one.
  const auto value = platform::setting(db, source == rental ? "commission_rental" : "commission_delivery");
  return value && value->is_number() ? value->get<double>() : 0.0;
}

nlohmann::json amount_json(std::int64_t cents) {
  // Whole amounts stay JSON integers: 150000 gives 1500, while 150050 gives 1500.5.
  if (cents % 100 == 0) return cents / 100;
  return static_cast<double>(cents) / 100.0;
}

// Rounds because many decimals have no exact double: 1.15 * 100 lands just below 115, and cutting
// it off would give 114.
std::int64_t to_cents(double amount) { return std::llround(amount * 100.0); }

// Checks only that the charge exists; that it can take a receipt is for the caller to ensure.
std::string seed_receipt(db::Connection& db, const std::filesystem::path& data_dir, const SeedReceipt& receipt) {
  const auto charge = find_charge(db, receipt.charge_id);
  if (!charge) throw std::invalid_argument("no charge " + receipt.charge_id);
  const std::string id = add_receipt(db, data_dir, *charge, charge->payer_id, "application/pdf",
                                     demo_receipt_pdf(*charge), receipt.note, receipt.at);
  // The decision is dated one hour after the upload, so seeded receipts keep a believable order.
  const std::int64_t decided_at = receipt.at.value_or(auth::unix_now()) + 3600;
  // An empty staff id is passed on as no value, not as an id.
  const auto staff = receipt.staff_id.empty() ? std::nullopt : std::optional<std::string>(receipt.staff_id);
  if (receipt.status == "confirmed") {
    db.run("UPDATE payments SET status = 'confirmed', reference = ?, decided_by = ?, decided_at = ? WHERE id = ?",
           receipt.reference, staff, decided_at, id);
    db.run("UPDATE charges SET status = 'paid' WHERE id = ?", charge->id);
  } else if (receipt.status == "rejected") {
    db.run("UPDATE payments SET status = 'rejected', reason = ?, decided_by = ?, decided_at = ? WHERE id = ?",
           receipt.reason, staff, decided_at, id);
    db.run("UPDATE charges SET status = 'unpaid' WHERE id = ?", charge->id);
  } else if (receipt.status != "uploaded") {
    throw std::invalid_argument("a receipt is uploaded, confirmed or rejected");
  }
  return id;
}

std::string seed_confirmed_receipt(db::Connection& db, const std::filesystem::path& data_dir,
                                   const std::string& charge_id, const std::string& staff_id) {
  return seed_receipt(db, data_dir, {.charge_id = charge_id, .status = "confirmed", .staff_id = staff_id});
}

}  // namespace dv::money
