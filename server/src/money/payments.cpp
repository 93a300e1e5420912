// Receipts: the upload by the payer (or staff for them) and the staff's
// queue with confirm, reject and refunds.
#include <stdexcept>

#include "auth/secrets.hpp"
#include "files/file_type.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/charges.hpp"
#include "money/internal.hpp"
#include "platform/audit.hpp"
#include "rules/bodies.hpp"
#include "rules/text.hpp"

namespace dv::money {
namespace {

using http::Json;

// A receipt starts as uploaded and ends as confirmed or rejected. Refunds are no status of their
// own: they add to refunded_cents while the receipt stays confirmed.
constexpr std::string_view payment_statuses[] = {"uploaded", "confirmed", "rejected"};

// The columns of a payment as the staff list shows it; `where` picks the rows.
constexpr const char* payment_select =
    "SELECT p.id, p.status, COALESCE(NULLIF(u.organization_name, ''), u.name), c.kind, c.subject_id, "
    "c.subject_number, c.amount_cents, c.currency, strftime('%Y-%m-%dT%H:%M:%SZ', p.at, 'unixepoch'), p.reference, "
    "c.period_start, c.period_end, p.note, p.reason, p.refunded_cents, "
    "c.refund_due AND p.status = 'confirmed' AND p.refunded_cents < c.amount_cents, p.receipt_file_id "
    "FROM payments p JOIN charges c ON c.id = p.charge_id JOIN users u ON u.id = c.payer_id ";

// Reads columns by position, so the numbers must follow the order in payment_select: 8 is the
// upload time, 14 refunded_cents, 16 the file id. A column added anywhere but at the end shifts
// every number after it.
Json payment_json(const db::Statement& row) {
  Json payment = {{"id", row.text(0)},
                  {"status", row.text(1)},
                  {"client", row.text(2)},
                  {"subject", {{"type", row.text(3)}, {"id", row.text(4)}, {"number", row.text(5)}}},
                  {"amount", amount_json(row.integer(6))},
                  {"currency", row.text(7)},
                  {"at", row.text(8)},
                  {"refunded", amount_json(row.integer(14))},
                  {"refund_due", row.integer(15) != 0},
                  {"receipt_file_id", row.text(16)}};
  const std::pair<int, const char*> optional_members[] = {
      {9, "reference"}, {10, "period_start"}, {11, "period_end"}, {12, "note"}, {13, "reason"}};
  // A column without a value leaves its member out of the answer instead of showing null.
  for (const auto& [column, name] : optional_members)
    if (auto value = row.optional_text(column)) payment[name] = *value;
  return payment;
}

Json payment_by_id(db::Connection& db, const std::string& id) {
  auto row = db.query(std::string(payment_select) + "WHERE p.id = ?", id);
  // Callers ask for a receipt they have just written or found, so a missing row is a server error
  // here and not a 404.
  if (!row.step()) throw std::logic_error("payment " + id + " vanished");
  return payment_json(row);
}

// The receipt's charge, or 404 for a receipt that does not exist.
Charge charge_of_payment(db::Connection& db, const std::string& payment_id) {
  // The id is copied out so that the statement ends with the block, before find_charge queries the
  // same connection.
  std::string charge_id;
  {
    auto row = db.query("SELECT charge_id FROM payments WHERE id = ?", payment_id);
    if (!row.step()) throw http::Error(404, "NOT_FOUND");
    charge_id = row.text(0);
  }
  return *find_charge(db, charge_id);
}

// An empty text counts as absent, so a blank note or reference is not passed on as a value. The
// body must have been checked before, since get throws on a member that is not a text.
std::optional<std::string> optional_member(const Json& body, const char* name) {
  if (!body.contains(name)) return std::nullopt;
  auto value = body[name].get<std::string>();
  if (value.empty()) return std::nullopt;
  return value;
}

// The multipart body of an upload: its text parts checked by the rules, the
// `receipt` part a picture or PDF of at most 8 MB.
struct Upload {
  // Points into the request's multipart part without a copy, so an Upload must not outlive the
  // body it was read from.
  std::string_view bytes;
  std::string_view content_type;
  std::optional<std::string> note;
};

// Errors of the text parts and of the file are gathered first and thrown as one 422, so the client
// sees them together.
Upload read_upload(const http::Body& body) {
  Json texts = Json::object();
  const httplib::MultipartFormData* file = nullptr;
  for (const auto& [name, part] : body.parts) {
    if (name == "receipt") {
      // Of several parts named receipt the first one met counts.
      if (!file) file = &part;
    } else {
      texts[name] = part.content;
    }
  }
  auto checked = rules::check(rules::bodies::receipt_upload(), texts);
  auto errors = checked.errors;
  std::optional<std::string_view> type;
  // The order of the tests matters: the pointer is checked before its content is read, and the
  // type is looked for only in a file within the size limit. The type comes from the bytes, not
  // from what the part declares. The last condition also assigns it, so without errors the return
  // below can rely on it being set.
  if (!file || file->content.empty())
    errors["receipt"] = "required";
  else if (file->content.size() > files::max_file_bytes)
    errors["receipt"] = "file_too_large";
  else if (!(type = files::content_type_of(file->content)))
    errors["receipt"] = "file_type";
  if (!errors.empty()) throw http::Error(422, "VALIDATION", errors);
  return {file->content, *type, optional_member(checked.value, "note")};
}

void tell_staff_of_upload(db::Connection& db, const Charge& charge, const std::string& client) {
  const auto subject = subject_name(charge);
  const notifications::Message message{
      "إيصال بانتظار التحقق", "Receipt to check",
      "رفع " + client + " إيصال دفع لـ" + subject.ar + ". تحقّق من وصول المبلغ وأكّد الدفع.",
      client + " uploaded a payment receipt for " + subject.en + ". Check that the money arrived and confirm it.",
      "/admin/payments"};
  // Collected before the first notify, so this read is not still open on the connection while
  // messages are sent.
  std::vector<std::string> staff;
  {
    auto rows = db.query(
        "SELECT id FROM users WHERE role IN ('admin', 'employee') AND status = 'active' AND email_verified = 1 "
        "AND deleted_at IS NULL");
    while (rows.step()) staff.push_back(rows.text(0));
  }
  for (const auto& id : staff) notifications::notify(db, id, message);
}

http::Reply upload(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const std::string& charge_id = ctx.param("id");
  {
    const auto charge = find_charge(ctx.db, charge_id);
    // A viewer who is neither payer nor staff gets the same 404 as for a missing charge, so the
    // answer does not tell that it exists. The body is read only after this, or such a viewer
    // could get a 422 instead.
    if (!charge || !is_payer_or_staff(*charge, user)) throw http::Error(404, "NOT_FOUND");
  }
  const Upload receipt = read_upload(ctx.body);
  // What a retry must repeat to count as the same upload: the charge, the file's content and the
  // note. The hash stands in for the file, which may be megabytes long.
  const std::string request = charge_id + "\n" + auth::token_hash(receipt.bytes) + "\n" + receipt.note.value_or("");
  http::Reply reply = http::once(ctx, request, [&] {
    // Read again inside the write transaction: another upload may have come first.
    const Charge charge = *find_charge(ctx.db, charge_id);
    // The first upload has made the charge processing, so a second one that passed the check above
    // is stopped here.
    if (!can_pay(charge, user)) throw http::Error(409, "CHARGE_NOT_PAYABLE");
    const std::string id =
        add_receipt(ctx.db, ctx.config.data_dir, charge, user.id, receipt.content_type, receipt.bytes, receipt.note);
    const Json payment = payment_by_id(ctx.db, id);
    // A payer's upload is announced to staff. One made by staff for the payer is written to the
    // audit log instead, which keeps who acted.
    if (user.id == charge.payer_id) {
      tell_staff_of_upload(ctx.db, charge, payment["client"].get<std::string>());
    } else {
      platform::audit(ctx.db, user.id, "payment.upload", "payment", id, {{"charge_id", charge.id}});
    }
    return http::data(payment, 201);
  });
  // Tests of clients' retries: the receipt is kept, its answer "lost".
  if (const auto& lose = ctx.config.lose_receipt_answers) {
    // Takes one from the count of answers still to lose. A failed exchange reloads left, so
    // parallel requests cannot push the count below zero. left keeps the value from before the
    // subtraction: at 1 the count becomes 0 and this answer is lost; the next request reads 0 and
    // replies normally.
    auto left = lose->load();
    while (left > 0 && !lose->compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0) throw http::Error(503, "SERVER");
  }
  return reply;
}

// The queue oldest first, so nothing waits forever; decided ones newest first.
auto payment_list_sql(const std::string& status) {
  // The rowid settles the order of uploads made in the same second, so rows do not move between
  // pages.
  const std::string order = status == "uploaded" ? "ORDER BY p.at, p.rowid" : "ORDER BY p.at DESC, p.rowid DESC";
  // Each query names the status twice, so it is bound twice in each. The count and the rows must
  // keep the same condition, or the total would not match the pages.
  return http::list_sql("SELECT count(*) FROM payments WHERE ? = '' OR status = ?",
                        std::string(payment_select) + "WHERE ? = '' OR p.status = ? " + order, status, status);
}

http::Reply list(http::Context& ctx) {
  const std::string status = http::query_choice(ctx, "status", payment_statuses);
  return http::paged_rows(ctx.db, ctx.paging(), payment_list_sql(status), payment_json);
}

http::Reply reference_check(http::Context& ctx) {
  const std::string reference(rules::text::trim(ctx.query("reference")));
  bool used = false;
  // NOCASE ignores the case of ASCII letters, so "ab12" finds "AB12". Only confirmed receipts
  // count as having used a reference.
  if (!reference.empty())
    used = ctx.db.query("SELECT 1 FROM payments WHERE status = 'confirmed' AND reference = ? COLLATE NOCASE", reference)
               .step();
  return http::data({{"used", used}});
}

void tell_payer(db::Connection& db, const Charge& charge, std::string title_ar, std::string title_en,
                std::string body_ar, std::string body_en) {
  // The link is asked for with staff set to false, because the reader is the payer even though
  // staff caused the message.
  notifications::notify(
      db, charge.payer_id,
      {std::move(title_ar), std::move(title_en), std::move(body_ar), std::move(body_en), subject_link(charge, false)});
}

// Decides a waiting receipt: of two decisions at once exactly one finds it
// still waiting. `charge_change` is the fixed SET clause for its charge.
Charge decide(db::Connection& db, const std::string& id, const auth::User& staff, std::string_view status,
              const std::optional<std::string>& reference, const std::optional<std::string>& reason,
              std::string_view charge_change) {
  // Read before the updates, so the returned charge still carries its old status. Callers may use
  // its other fields, such as subject_cancelled, which the updates leave alone.
  const Charge charge = charge_of_payment(db, id);
  // The status test sits in the WHERE clause, so check and change are one step: a decision that
  // comes second changes no row and gets the 409 below.
  db.run(
      "UPDATE payments SET status = ?, reference = ?, reason = ?, decided_by = ?, decided_at = ? "
      "WHERE id = ? AND status = 'uploaded'",
      status, reference, reason, staff.id, auth::unix_now(), id);
  if (db.changes() != 1) throw http::Error(409, "PAYMENT_STATE");
  // charge_change is joined into the SQL as it stands, so it must stay a literal in the calling
  // code and never carry request data.
  db.run("UPDATE charges SET " + std::string(charge_change) + " WHERE id = ? AND status = 'processing'", charge.id);
  // A waiting receipt and a processing charge belong together. If they ever differ, the decision
  // stops here instead of being answered as done with the charge unmoved.
  if (db.changes() != 1)
    throw std::logic_error("charge " + charge.id + " had a waiting receipt but was not processing");
  return charge;
}

// What a repeated decision must match to be the same request: the receipt,
// the action and its checked body.
std::string decision_request(const http::Context& ctx, std::string_view action, const Json& body) {
  // The body is part of the text, so confirming the same receipt with another reference is a
  // different request, not a retry.
  return "POST /payments/" + ctx.param("id") + "/" + std::string(action) + "\n" + body.dump();
}

http::Reply confirm(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::payment_confirm());
  const auto reference = optional_member(body, "reference");
  const auth::User& staff = ctx.user();
  const std::string& id = ctx.param("id");

  return http::once(ctx, decision_request(ctx, "confirm", body), [&] {
    // A record cancelled while its receipt waited is not moved on: its money is owed back.
    const Charge charge = decide(ctx.db, id, staff, "confirmed", reference, std::nullopt,
                                 "status = 'paid', refund_due = subject_cancelled");
    // This is the same flag the update copied into refund_due, so a charge either moves its record
    // on or is marked as owed back, not both. The handler runs before the message and the audit
    // entry; if it throws, neither is reached.
    if (!charge.subject_cancelled) tell_paid(ctx.db, charge, staff);

    const auto subject = subject_name(charge);
    const auto amount = money_text(charge.amount_cents, charge.currency);
    tell_payer(ctx.db, charge, "تم تأكيد الدفع", "Payment confirmed",
               "استلمنا دفعتك بمبلغ " + amount + " مقابل " + subject.ar + ".",
               "We received your payment of " + amount + " for " + subject.en + ".");
    // The old status can be written as a literal because decide succeeds only on an uploaded
    // receipt.
    platform::audit(ctx.db, staff.id, "payment.confirm", "payment", id,
                    {{"status", {"uploaded", "confirmed"}}, {"reference", reference ? Json(*reference) : Json()}});
    return http::data(payment_by_id(ctx.db, id));
  });
}

http::Reply reject(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::reason());
  const auto reason = body["reason"].get<std::string>();
  const auth::User& staff = ctx.user();
  const std::string& id = ctx.param("id");

  return http::once(ctx, decision_request(ctx, "reject", body), [&] {
    // Payable again, unless the record ended meanwhile.
    const Charge charge = decide(ctx.db, id, staff, "rejected", std::nullopt, reason,
                                 "status = CASE WHEN subject_cancelled THEN 'void' ELSE 'unpaid' END");

    const auto subject = subject_name(charge);
    // Mirrors the CASE above: an unpaid charge takes a new receipt and a void one does not, so
    // only the first case invites another upload.
    const bool again = !charge.subject_cancelled;
    tell_payer(
        ctx.db, charge, "رُفض إيصال الدفع", "Receipt rejected",
        "رُفض إيصالك الخاص بـ" + subject.ar + ": " + reason + (again ? ". ارفع إيصالًا جديدًا." : "."),
        "Your receipt for " + subject.en + " was rejected: " + reason + (again ? ". Upload a new receipt." : "."));
    platform::audit(ctx.db, staff.id, "payment.reject", "payment", id,
                    {{"status", {"uploaded", "rejected"}}, {"reason", reason}});
    return http::data(payment_by_id(ctx.db, id));
  });
}

http::Reply refund(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::payment_refund());
  // Whole cents from here on, so the comparisons and sums below are exact: 12.5 becomes 1250.
  const std::int64_t cents = to_cents(body["amount"].get<double>());
  const auto reason = body["reason"].get<std::string>();
  const auth::User& staff = ctx.user();
  const std::string& id = ctx.param("id");

  // A refund adds a row: its retry after a lost answer must not add a second.
  return http::once(ctx, decision_request(ctx, "refunds", body), [&] {
    const Charge charge = charge_of_payment(ctx.db, id);
    std::int64_t refunded = 0;
    {
      auto row = ctx.db.query("SELECT status, refunded_cents FROM payments WHERE id = ?", id);
      // The row is there: charge_of_payment has already answered 404 for an unknown receipt.
      row.step();
      if (row.text(0) != "confirmed") throw http::Error(409, "PAYMENT_STATE");
      refunded = row.integer(1);
    }
    if (refunded >= charge.amount_cents) throw http::Error(409, "PAYMENT_STATE");
    // Too much is an error of the field, since a smaller amount would pass. With 1000 of 1500
    // cents already refunded, 600 is refused and 500 goes through.
    if (cents > charge.amount_cents - refunded) http::refuse_field("amount", "too_big");
    // The limits are tested again on the stored value, so the total cannot pass the charge's
    // amount whatever was read before.
    ctx.db.run(
        "UPDATE payments SET refunded_cents = refunded_cents + ? "
        "WHERE id = ? AND status = 'confirmed' AND refunded_cents + ? <= ?",
        cents, id, cents, charge.amount_cents);
    if (ctx.db.changes() != 1) throw http::Error(409, "PAYMENT_STATE");
    // Each refund keeps its own row with its reason and who made it, while refunded_cents is the
    // running total; the two must be written together.
    ctx.db.run("INSERT INTO refunds (payment_id, amount_cents, reason, by_id, at) VALUES (?, ?, ?, ?, ?)", id, cents,
               reason, staff.id, auth::unix_now());
    // Equality is enough, because the checks above keep the sum from passing the amount: 1000 +
    // 500 == 1500 closes the charge. After a smaller refund the charge keeps its status and its
    // refund_due flag.
    const bool whole = refunded + cents == charge.amount_cents;
    if (whole) ctx.db.run("UPDATE charges SET status = 'refunded', refund_due = 0 WHERE id = ?", charge.id);

    const auto subject = subject_name(charge);
    const auto amount = money_text(cents, charge.currency);
    tell_payer(ctx.db, charge, "تم تسجيل استرداد", "Refund recorded",
               "سُجّل استرداد مبلغ " + amount + " عن " + subject.ar + ": " + reason + ".",
               "A refund of " + amount + " for " + subject.en + " was recorded: " + reason + ".");
    // The audit entry holds the running total before and after, here 10 and 15 for 1000 and 1500
    // cents, while the payer's message names this refund alone.
    platform::audit(ctx.db, staff.id, "payment.refund", "payment", id,
                    {{"refunded", {amount_json(refunded), amount_json(refunded + cents)}}, {"reason", reason}});
    return http::data(payment_by_id(ctx.db, id));
  });
}

}  // namespace

std::int64_t count_payments(db::Connection& db, const std::string& status) {
  // Uses the list's own SQL, so a change to the list's filter reaches this count too.
  return http::count_of(db, payment_list_sql(status));
}

// Uploading is not limited to staff because payers do it, so upload checks for itself whose charge
// it is. The other routes ask for staff here, and their handlers do not test the role again.
void register_payment_routes(http::Router& router) {
  router.post("/charges/{id}/payments", http::access::active, upload);
  router.get("/payments", http::access::staff, list);
  router.get("/payments/reference-check", http::access::staff, reference_check);
  router.post("/payments/{id}/confirm", http::access::staff, confirm);
  router.post("/payments/{id}/reject", http::access::staff, reject);
  router.post("/payments/{id}/refunds", http::access::staff, refund);
}

}  // namespace dv::money
