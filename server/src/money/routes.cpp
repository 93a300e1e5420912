// The money endpoints: receipts uploaded by the payer (or staff for them)
// and the staff's queue with confirm, reject and refunds; earnings owed to
// payees and the payouts an admin records after sending the money
// (server/docs/money.md).
#include "money/routes.hpp"

#include <stdexcept>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/file_type.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/idempotency.hpp"
#include "http/listing.hpp"
#include "money/actions.hpp"
#include "money/charges.hpp"
#include "money/notices.hpp"
#include "money/records.hpp"
#include "platform/audit.hpp"
#include "platform/status_moves.hpp"
#include "platform/workflow.hpp"
#include "rules/bodies.hpp"
#include "rules/normalize.hpp"
#include "rules/text.hpp"

namespace dv::money {
namespace {

using http::Json;

// Where to transfer the money to, for anyone about to pay.
http::Reply bank_accounts(http::Context& ctx) {
  // Only active accounts are listed. The id closes the sort, so two accounts at one bank in one
  // currency keep a fixed order between calls.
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
  // One matching row is enough, so the rows are not read further: step() tells whether there is
  // one. register_routes hands this check to the file store for the receipt purpose, and the query
  // goes through the charge because the payment row itself names only the uploader.
  return db
      .query(
          "SELECT 1 FROM payments JOIN charges ON charges.id = payments.charge_id "
          "WHERE payments.receipt_file_id = ? AND charges.payer_id = ?",
          file.id, user.id)
      .step();
}

// ---- receipts ----

constexpr std::string_view payment_statuses[] = {"uploaded", "confirmed", "rejected"};

// An absent member and an empty string both come back as nullopt, so the callers store NULL for
// either and never an empty text.
std::optional<std::string> optional_member(const Json& body, const char* name) {
  if (!body.contains(name)) return std::nullopt;
  auto value = body[name].get<std::string>();
  if (value.empty()) return std::nullopt;
  return value;
}

// The multipart body of an upload: its text parts checked by the rules, the
// `receipt` part a picture or PDF of at most 8 MB.
struct Upload {
  // A view into the request body's part, not a copy: an Upload may be used only while the body it
  // was read from is alive.
  std::string_view bytes;
  std::string_view content_type;
  std::optional<std::string> note;
};

// Gathers the errors of the text parts and of the file before it throws, so the client gets them
// in one answer instead of one per attempt.
Upload read_upload(const http::Body& body) {
  Json texts = Json::object();
  const httplib::MultipartFormData* file = nullptr;
  // With several `receipt` parts the first one counts and the others are passed over. Text parts
  // work the other way round: one that repeats a name replaces the earlier value.
  for (const auto& [name, part] : body.parts) {
    if (name == "receipt") {
      if (!file) file = &part;
    } else {
      texts[name] = part.content;
    }
  }
  auto checked = rules::check(rules::bodies::receipt_upload(), texts);
  auto errors = checked.errors;
  files::Judged judged;
  // An empty file is refused as "required", just like a missing one, and is not judged at all.
  // Otherwise the type is judged from the content itself, not from what the client declares in the
  // part.
  if (!file || file->content.empty())
    errors["receipt"] = "required";
  else
    judged = files::judge_upload(receipt_purpose, file->content);
  if (!judged.refusal.empty()) errors["receipt"] = judged.refusal;
  if (!errors.empty()) throw http::Error(422, "VALIDATION", errors);
  return {file->content, judged.content_type, optional_member(checked.value, "note")};
}

// Takes a receipt for a charge, from the payer or from staff on the payer's behalf. The charge is
// looked at twice: once before the body is read, and again inside http::once, where the answer
// counts. The new payment, the notice or audit entry and the stored answer belong to that one
// bookkeeping step.
http::Reply upload(http::Context& ctx) {
  const auth::User& user = ctx.user();
  const std::string& charge_id = ctx.param("id");
  // Called for its check alone, and the charge it returns is dropped. Deciding on this earlier
  // copy would let two uploads that arrive together both find the charge payable.
  platform::seen<ChargeFlow>(ctx, user);
  const Upload receipt = read_upload(ctx.body);
  // What a retry must repeat to count as the same request: charge, file and note. The file enters
  // as a hash, which keeps the text short however large the picture is. The note is free text and
  // may hold line breaks, so it comes last, where it cannot be mistaken for another part.
  const std::string request = charge_id + "\n" + auth::token_hash(receipt.bytes) + "\n" + receipt.note.value_or("");
  // The idempotency bookkeeping holds the write transaction, so the charge is
  // judged again inside it: another upload may have come first.
  http::Reply reply = http::once(ctx, request, [&] {
    const Charge charge = platform::seen<ChargeFlow>(ctx, user);
    platform::refuse_if(ChargeFlow::refusal(ctx, user, charge, ChargeAction::pay));
    const std::string id =
        add_receipt(ctx.db, ctx.config.data_dir, charge, user.id, receipt.content_type, receipt.bytes, receipt.note);
    const Json payment = payment_record(ctx.db, id);
    // A payer's own upload is announced to staff, who have to check it. An upload by anybody else
    // leaves an audit entry naming the uploader instead.
    if (user.id == charge.payer_id) {
      tell_staff_of_upload(ctx.db, charge, payment["client"].get<std::string>());
    } else {
      platform::audit(ctx.db, user.id, "payment.upload", "payment", id, {{"charge_id", charge.id}});
    }
    return http::data(payment, 201);
  });
  // Tests of clients' retries: the receipt is kept, its answer "lost".
  if (const auto& lose = ctx.config.lose_receipt_answers) {
    // `lose` counts the answers still to be lost, and each request takes at most one from it. A
    // failed exchange reloads `left`, so requests running together cannot take the same one.
    // `left` keeps the value from before the subtraction: with a counter of 1 the exchange stores
    // 0, `left` is still 1 and the answer is a 503; the next request reads 0, skips the loop and
    // gets its real reply.
    auto left = lose->load();
    while (left > 0 && !lose->compare_exchange_weak(left, left - 1)) {
    }
    if (left > 0) throw http::Error(503, "SERVER");
  }
  return reply;
}

http::Reply payments(http::Context& ctx) {
  const std::string status = http::query_choice(ctx, "status", payment_statuses);
  return http::paged_rows(ctx.db, ctx.paging(), payment_list_sql(status), payment_json);
}

http::Reply reference_check(http::Context& ctx) {
  // Digits are turned into western ones before the comparison, so a reference typed with other
  // digits still finds its match.
  const std::string reference(rules::text::trim(rules::western_digits(ctx.query("reference"))));
  bool used = false;
  // An empty reference is answered "not used" without asking the database. Only confirmed payments
  // count, so a reference is not reported as used because of a waiting or rejected receipt. NOCASE
  // ignores case for ASCII letters only. Both conditions fit the partial index payments_reference
  // in schema.cpp.
  if (!reference.empty())
    used = ctx.db.query("SELECT 1 FROM payments WHERE status = 'confirmed' AND reference = ? COLLATE NOCASE", reference)
               .step();
  return http::data({{"used", used}});
}

// Receipts and charges keep no status history; neither table has updated_at.
constexpr platform::StatusTable payment_statuses_table{"payments", "PAYMENT_STATE", std::nullopt, false};
constexpr platform::StatusTable charge_statuses{"charges", "PAYMENT_STATE", std::nullopt, false};

// The receipt of the path as the rules judge it for `action`, inside the
// idempotency bookkeeping's write transaction.
Payment judged(http::Context& ctx, PaymentAction action) {
  // Shared by confirm, reject and refund, which differ only in the action they pass. It has to run
  // inside their http::once callbacks: a payment judged earlier could have been decided by someone
  // else before the write.
  const auth::User& staff = ctx.user();
  Payment payment = platform::seen<PaymentFlow>(ctx, staff);
  platform::refuse_if(PaymentFlow::refusal(ctx, staff, payment, action));
  return payment;
}

// Decides a waiting receipt: of two decisions at once exactly one finds it
// still waiting. Its charge leaves processing for `charge_to`.
void decide(db::Connection& db, const Payment& payment, const auth::User& staff, std::string_view status,
            const std::optional<std::string>& reference, const std::optional<std::string>& reason,
            std::string_view charge_to) {
  // Moves on from the status that was read with the payment, not from a fixed one.
  platform::move_status(db, payment_statuses_table, payment.id, payment.status, status, staff.id);
  // Setting decided_at is also what brings a confirmed receipt into the revenue sums. The triggers
  // in schema.cpp count a receipt only when it is confirmed and has a decided_at, so the status
  // move alone adds nothing and this update adds the amount once.
  db.run("UPDATE payments SET reference = ?, reason = ?, decided_by = ?, decided_at = ? WHERE id = ?", reference,
         reason, staff.id, auth::unix_now(), payment.id);
  // The charge is expected to be in "processing" whatever was read with the payment, because a
  // charge with a waiting receipt stands there.
  platform::move_status(db, charge_statuses, payment.charge.id, "processing", charge_to, staff.id);
}

// What a repeated decision must match to be the same request: the receipt,
// the action and its checked body.
std::string decision_request(const http::Context& ctx, std::string_view action, const Json& body) {
  // The action is part of the text, so one key used for a confirm and then for a reject does not
  // pass as a repeat. For payment p1 a refund gives "POST /payments/p1/refunds", a line break and
  // the body as JSON.
  return "POST /payments/" + ctx.param("id") + "/" + std::string(action) + "\n" + body.dump();
}

// The body is checked before http::once, so an invalid one is turned away without touching the
// bookkeeping. Inside, the receipt is judged first, then receipt and charge move together, and the
// notices and the audit entry follow from that result.
http::Reply confirm(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::payment_confirm());
  const auto reference = optional_member(body, "reference");
  const auth::User& staff = ctx.user();

  return http::once(ctx, decision_request(ctx, "confirm", body), [&] {
    const Payment payment = judged(ctx, PaymentAction::confirm);
    const Charge& charge = payment.charge;
    decide(ctx.db, payment, staff, "confirmed", reference, std::nullopt, "paid");
    // A record cancelled while its receipt waited is not moved on: its money is owed back.
    ctx.db.run("UPDATE charges SET refund_due = subject_cancelled WHERE id = ?", charge.id);
    // For a cancelled subject tell_paid is left out, while tell_confirmed below still runs: the
    // money did arrive, even though nothing goes ahead because of it.
    if (!charge.subject_cancelled) tell_paid(ctx.db, charge, staff);

    tell_confirmed(ctx.db, charge);
    platform::audit(ctx.db, staff.id, "payment.confirm", "payment", payment.id,
                    {{"status", {"uploaded", "confirmed"}}, {"reference", reference ? Json(*reference) : Json()}});
    return http::data(payment_record(ctx.db, payment.id));
  });
}

// Works like confirm, but the reason is required by the body's rules and no reference is stored.
http::Reply reject(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::reason());
  const auto reason = body["reason"].get<std::string>();
  const auth::User& staff = ctx.user();

  return http::once(ctx, decision_request(ctx, "reject", body), [&] {
    const Payment payment = judged(ctx, PaymentAction::reject);
    const Charge& charge = payment.charge;
    // Payable again, unless the record ended meanwhile.
    decide(ctx.db, payment, staff, "rejected", std::nullopt, reason, charge.subject_cancelled ? "void" : "unpaid");

    tell_rejected(ctx.db, charge, reason);
    platform::audit(ctx.db, staff.id, "payment.reject", "payment", payment.id,
                    {{"status", {"uploaded", "rejected"}}, {"reason", reason}});
    return http::data(payment_record(ctx.db, payment.id));
  });
}

http::Reply refund(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::payment_refund());
  // Amounts are compared and summed as whole cents from here on. The equality test that detects a
  // full refund would not be reliable on doubles.
  const std::int64_t cents = to_cents(body["amount"].get<double>());
  const auto reason = body["reason"].get<std::string>();
  const auth::User& staff = ctx.user();

  // A refund adds a row: its retry after a lost answer must not add a second.
  return http::once(ctx, decision_request(ctx, "refunds", body), [&] {
    const Payment payment = judged(ctx, PaymentAction::refund);
    const Charge& charge = payment.charge;
    // The sum before this refund. It is kept because the limit, the test for a full refund and the
    // audit entry's before and after values are all reckoned from it, also once the row has been
    // updated.
    const std::int64_t refunded = payment.refunded_cents;
    // The limit is what is left of the charge, not its whole amount. With a charge of 10000 cents
    // and 4000 already refunded, 6000 passes and 6001 is refused.
    if (cents > charge.amount_cents - refunded) http::refuse_field("amount", "too_big");
    // The update repeats the status and the limit in its WHERE, so the row itself has the last
    // word and refunded_cents cannot pass the charge's amount.
    ctx.db.run(
        "UPDATE payments SET refunded_cents = refunded_cents + ? "
        "WHERE id = ? AND status = 'confirmed' AND refunded_cents + ? <= ?",
        cents, payment.id, cents, charge.amount_cents);
    // Must be read before the INSERT below, since changes() speaks of the latest write only. Zero
    // rows means the payment no longer allows this refund, and no refund row is written.
    if (ctx.db.changes() != 1) throw http::Error(409, "PAYMENT_STATE");
    ctx.db.run("INSERT INTO refunds (payment_id, amount_cents, reason, by_id, at) VALUES (?, ?, ?, ?, ?)", payment.id,
               cents, reason, staff.id, auth::unix_now());
    // Only a refund that uses up the rest closes the charge and clears refund_due. Of a 10000
    // charge with 4000 refunded, another 6000 moves it to "refunded"; another 5000 leaves the
    // charge's status and refund_due as they were.
    if (refunded + cents == charge.amount_cents) {
      platform::move_status(ctx.db, charge_statuses, charge.id, charge.status, "refunded", staff.id);
      ctx.db.run("UPDATE charges SET refund_due = 0 WHERE id = ?", charge.id);
    }

    tell_refunded(ctx.db, charge, cents, reason);
    platform::audit(ctx.db, staff.id, "payment.refund", "payment", payment.id,
                    {{"refunded", {amount_json(refunded), amount_json(refunded + cents)}}, {"reason", reason}});
    return http::data(payment_record(ctx.db, payment.id));
  });
}

// ---- earnings and payouts ----

http::Reply balances(http::Context& ctx) {
  Json list = Json::array();
  for (const auto& owed : owed_balances(ctx.db)) {
    // A payee without a phone gets a JSON null, so the member is there in each entry.
    list.push_back({{"payee_id", owed.payee_id},
                    {"currency", owed.currency},
                    {"name", owed.name},
                    {"role", owed.role},
                    {"phone", owed.phone ? Json(*owed.phone) : Json()},
                    {"amount", amount_json(owed.cents)}});
  }
  return http::data(std::move(list));
}

// The lookup separates two cases the query cannot: an unknown payee is a 404, while a known one
// with nothing owed gets an empty list.
http::Reply unpaid(http::Context& ctx) {
  const std::string& payee_id = ctx.param("payee_id");
  if (!auth::find_user(ctx.db, payee_id)) throw http::Error(404, "NOT_FOUND");
  // The loop reads columns by position, so a change to this list must be carried over there. `at`
  // is stored in unix seconds and sent as UTC text: 0 becomes 1970-01-01T00:00:00Z.
  auto rows = ctx.db.query(
      "SELECT id, source, subject_number, strftime('%Y-%m-%dT%H:%M:%SZ', at, 'unixepoch'), net_cents, currency, "
      "gross_cents, commission_cents FROM earnings WHERE payee_id = ? AND payout_id IS NULL ORDER BY at, id",
      payee_id);
  Json list = Json::array();
  while (rows.step()) {
    list.push_back({{"id", rows.integer(0)},
                    {"source", rows.text(1)},
                    {"number", rows.text(2)},
                    {"at", rows.text(3)},
                    {"net", amount_json(rows.integer(4))},
                    {"currency", rows.text(5)},
                    {"gross", amount_json(rows.integer(6))},
                    {"commission", amount_json(rows.integer(7))}});
  }
  return http::data(std::move(list));
}

http::Reply payouts(http::Context& ctx) {
  return http::paged_rows(ctx.db, ctx.paging(), payout_list_sql(), payout_json);
}

// "#12, #15" for a refusal's message.
std::string numbered(const std::vector<std::int64_t>& ids) {
  std::string text;
  for (auto id : ids) text += (text.empty() ? "#" : ", #") + std::to_string(id);
  return text;
}

// Refuses the payout as a whole unless every listed earning is this
// payee's, in this currency and not yet paid; gives their sum.
std::int64_t check_earnings(db::Connection& db, const Json& ids, const std::string& payee_id,
                            const std::string& currency) {
  std::vector<std::int64_t> unknown, other_payee, other_currency, paid;
  std::int64_t sum = 0;
  // The LEFT JOIN keeps a row for an id that has no earning; an inner join would drop it, and the
  // unknown id would go unnoticed. Ordering by j.key keeps the ids in the request's order, also in
  // the refusal's message.
  auto rows = db.query(
      "SELECT j.value, e.id IS NULL, e.payee_id, e.currency, e.payout_id IS NOT NULL, e.net_cents "
      "FROM json_each(?) j LEFT JOIN earnings e ON e.id = j.value ORDER BY j.key",
      ids.dump());
  while (rows.step()) {
    const auto id = rows.integer(0);
    // The order of the tests matters. An unknown id has NULL in the other columns, so it must be
    // caught first, and an earning of another payee is reported as such even if it is also paid.
    // Each row ends in one list or in the sum.
    if (rows.integer(1))
      unknown.push_back(id);
    else if (rows.text(2) != payee_id)
      other_payee.push_back(id);
    else if (rows.text(3) != currency)
      other_currency.push_back(id);
    else if (rows.integer(4))
      paid.push_back(id);
    else
      sum += rows.integer(5);
  }
  // Listed by precedence: only the first kind that has any ids is reported, with all of its ids.
  // If 12 is already paid and 15 does not exist, the answer is EARNING_UNKNOWN with "#15", and 12
  // is not mentioned. The pairs refer to the lists above without copying them.
  const std::pair<const std::vector<std::int64_t>&, std::pair<int, const char*>> refusals[] = {
      {unknown, {422, "EARNING_UNKNOWN"}},
      {other_payee, {422, "EARNING_OTHER_PAYEE"}},
      {other_currency, {422, "EARNING_OTHER_CURRENCY"}},
      {paid, {409, "EARNING_ALREADY_PAID"}},
  };
  for (const auto& [found, refusal] : refusals)
    if (!found.empty())
      throw http::Error(refusal.first, refusal.second, {{"earning_ids", "custom"}}, {{"ids", numbered(found)}});
  return sum;
}

// Records money that has already been sent: the amount is not taken from the request but summed
// from the listed earnings, which are then tied to the new payout.
http::Reply create_payout(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::payout());
  const auto payee_id = body["payee_id"].get<std::string>();
  const auto currency = body["currency"].get<std::string>();
  const auto reference = body["reference"].get<std::string>();
  const auto paid_at = body["paid_at"].get<std::string>();
  // A comparison of texts, which follows the calendar as long as both are written year-month-day
  // with leading zeros. Today itself is allowed; "today" is Khartoum's day, not the server's.
  if (paid_at > auth::khartoum_today()) http::refuse_field("paid_at", "too_big");
  const auth::User& admin = ctx.user();

  // Opened before the earnings are checked, so the check, the payout, its earnings, the notice and
  // the audit entry stand or fall together. A throw on the way leaves before commit() is reached.
  db::Transaction transaction(ctx.db);
  const std::int64_t amount = check_earnings(ctx.db, body["earning_ids"], payee_id, currency);
  const std::string id = db::new_id();
  // The payout goes in before the earnings are updated, because earnings.payout_id refers to a row
  // of payouts.
  ctx.db.run(
      "INSERT INTO payouts (id, payee_id, currency, amount_cents, reference, paid_at, by_id, at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      id, payee_id, currency, amount, reference, paid_at, admin.id, auth::unix_now());
  ctx.db.run(
      "UPDATE earnings SET payout_id = ? WHERE id IN (SELECT value FROM json_each(?)) "
      "AND payout_id IS NULL AND payee_id = ? AND currency = ?",
      id, body["earning_ids"].dump(), payee_id, currency);
  // The payout's amount is right only if each listed id changed one row. An id listed twice would
  // be summed twice but updated once, so two ids against one change would end here and not be
  // committed.
  if (ctx.db.changes() != static_cast<std::int64_t>(body["earning_ids"].size()))
    throw std::logic_error("payout " + id + " did not cover exactly its checked earnings");

  tell_payout(ctx.db, payee_id, amount, currency, paid_at, reference);
  platform::audit(ctx.db, admin.id, "payout.create", "payout", id,
                  {{"payee_id", payee_id},
                   {"currency", currency},
                   {"amount", amount_json(amount)},
                   {"earning_ids", body["earning_ids"]},
                   {"reference", reference},
                   {"paid_at", paid_at}});
  Json payout = payout_record(ctx.db, id);
  transaction.commit();
  return http::data(std::move(payout), 201);
}

}  // namespace

// The access level is only the first gate. Uploading is open to active users because payers do it
// themselves, so upload relies on ChargeFlow to decide whose charge it is. Deciding receipts takes
// staff, and everything about payouts takes an admin. The receipt rule is registered here too, so
// that payers can open the files.
void register_routes(http::Router& router) {
  files::let_see(receipt_purpose, payer_of_receipt);
  router.get("/reference/bank-accounts", http::access::signed_in, bank_accounts);

  router.post("/charges/{id}/payments", http::access::active, upload);
  router.get("/payments", http::access::staff, payments);
  router.get("/payments/reference-check", http::access::staff, reference_check);
  router.post("/payments/{id}/confirm", http::access::staff, confirm);
  router.post("/payments/{id}/reject", http::access::staff, reject);
  router.post("/payments/{id}/refunds", http::access::staff, refund);

  router.get("/payouts/balances", http::access::admin, balances);
  router.get("/payouts/unpaid/{payee_id}", http::access::admin, unpaid);
  router.get("/payouts", http::access::admin, payouts);
  router.post("/payouts", http::access::admin, create_payout);
}

}  // namespace dv::money
