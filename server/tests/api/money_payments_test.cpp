// Receipts: who may upload, the upload's idempotency, and the staff's
// confirm, reject and refunds with their effect on the charge.
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "../pictures.hpp"
#include "db/ids.hpp"
#include "harness.hpp"
#include "money/charges.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

// The appended text leaves bytes after the end of the picture, and the uploads that use this value
// still expect 201.
const std::string png = pictures::png(1200, 1600) + " receipt";
const std::string pdf = "%PDF-1.7\n1 0 obj << >> endobj\n%%EOF\n"s;

// Gives the code reported for one field, or an empty string when the body is not an object,
// carries no field errors or does not name this field. The object check comes first because
// looking up a pointer in a null body would throw.
std::string field_error(const Answer& answer, const std::string& field) {
  const auto fields =
      answer.body.is_object() ? answer.body.value("/error/fields"_json_pointer, Json::object()) : Json::object();
  return fields.value(field, "");
}

// Solution charges: no area moves a record on their payment, so a test
// handler can count the calls.
constexpr std::string_view kind = money::solution;

// Charges are created straight in the database, while receipts and staff decisions go through the
// HTTP API. The results are then read back from the tables, so a check does not rest on the answer
// alone.
class Money : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    // Counts in the audit log, in the confirming transaction; captures nothing
    // that a later test could outlive.
    money::on_paid(kind, [](db::Connection& db, const std::string& subject_id, const auth::User& staff) {
      // The handler writes through the connection it is handed. The action name does not begin
      // with 'payment.', which keeps these rows out of the audit counts of staff decisions, and
      // paid_calls finds them again by subject.
      db.run(
          "INSERT INTO audit_log (at, actor_id, action, subject_type, subject_id) VALUES (0, ?, 'test.paid', "
          "'solution', ?)",
          staff.id, subject_id);
    });
  }

  // An unknown email gives an empty id instead of an error, so a mistyped address shows up only
  // later, in whatever uses the id.
  std::string user_id(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }

  // Both ids are needed: uploads and charge_status go by the charge, while cancelling, charge_for
  // and paid_calls go by the subject.
  struct Made {
    std::string charge_id, subject_id;
  };
  // Each call takes a new subject id, so charges in one test never share paid calls or
  // notification links. No solution record is inserted for it, and the number 7001 is the same for
  // every charge. Amounts are in cents: the default 10'000 is 100 SDG.
  Made charge(const std::string& payer_email = "org@dunvelo.test", std::int64_t cents = 10'000,
              const std::string& currency = "SDG") {
    const auto subject = db::new_id();
    return {money::create_charge(*db(), {.kind = kind,
                                         .subject_id = subject,
                                         .subject_number = "7001",
                                         .payer_id = user_id(payer_email),
                                         .amount_cents = cents,
                                         .currency = currency}),
            subject};
  }

  // Gives the charge as this viewer is shown it, can_pay included. The account found is
  // dereferenced unchecked, so the email must belong to an existing user.
  Json charge_for(const Made& made, const std::string& viewer_email) {
    auto viewer = auth::find_user(*db(), user_id(viewer_email));
    return money::charge_of(*db(), kind, made.subject_id, *viewer);
  }

  // Sends the multipart request itself and leaves out whatever is empty: no bytes means no receipt
  // part, no note means no note part, and no key means no Idempotency-Key header. Fields in extra
  // are sent as they are, which lets a test add one the route does not know.
  Answer upload(const httplib::Headers& who, const std::string& charge_id, const std::string& bytes = png,
                const std::string& key = "", const std::string& note = "",
                const httplib::MultipartFormDataItems& extra = {}) {
    httplib::MultipartFormDataItems items = extra;
    // The file name and content type say nothing about the format, so a PNG or PDF is accepted,
    // and other content refused, by its bytes.
    if (!bytes.empty()) items.push_back({"receipt", bytes, "receipt.bin", "application/octet-stream"});
    if (!note.empty()) items.push_back({"note", note, "", ""});
    auto headers = who;
    if (!key.empty()) headers.emplace("Idempotency-Key", key);
    httplib::Client client("127.0.0.1", port());
    client.set_read_timeout(30);
    auto result = client.Post("/api/v1/charges/" + charge_id + "/payments", headers, items);
    // ADD_FAILURE marks the test as failed without leaving the function. The ASSERT macros cannot
    // be used here because they return without a value.
    if (!result) {
      ADD_FAILURE() << "upload: no answer";
      return {};
    }
    // Parsing is told not to throw. A body that is not JSON comes back as a discarded value and is
    // turned into null below, which field_error reads as having no field errors.
    Answer answer{result->status, Json::parse(result->body, nullptr, false), result->headers};
    if (answer.body.is_discarded()) answer.body = nullptr;
    return answer;
  }

  // Uploads as the organization account, so the charge must have that payer, as charge() sets by
  // default. Gives the id of the new payment, which the staff routes take.
  std::string uploaded(const std::string& charge_id) {
    const auto answer = upload(bearer(sign_in("org@dunvelo.test")), charge_id);
    EXPECT_EQ(answer.status, 201) << answer.body.dump();
    return answer.body["data"].value("id", "");
  }

  // The statement must take exactly one parameter. An aggregate without GROUP BY gives a row even
  // when nothing matches, so the result of step() needs no check.
  int count(const std::string& sql, const std::string& value) {
    auto row = db()->query(sql, value);
    row.step();
    return static_cast<int>(row.integer(0));
  }
  int receipts_of(const std::string& charge_id) {
    return count("SELECT count(*) FROM payments WHERE charge_id = ?", charge_id);
  }
  // Counts the rows written by the handler registered in SetUp, that is, how often the payment of
  // this subject was passed on.
  int paid_calls(const std::string& subject_id) {
    return count("SELECT count(*) FROM audit_log WHERE action = 'test.paid' AND subject_id = ?", subject_id);
  }
  // An unknown charge gives an empty string, which equals none of the expected statuses, so the
  // comparison fails instead of the read.
  std::string charge_status(const std::string& charge_id) {
    auto row = db()->query("SELECT status FROM charges WHERE id = ?", charge_id);
    return row.step() ? row.text(0) : std::string();
  }
};

TEST_F(Money, UploadOnlyByPayerOrStaffWhileChargeIsPayable) {
  const auto made = charge();
  // can_pay has to agree with what the upload route does further down: the two viewers who get
  // true may upload, and the two who get false are answered 404.
  EXPECT_TRUE(charge_for(made, "org@dunvelo.test")["can_pay"]);
  EXPECT_TRUE(charge_for(made, "employee@dunvelo.test")["can_pay"]);
  EXPECT_FALSE(charge_for(made, "company@dunvelo.test")["can_pay"]);
  EXPECT_FALSE(charge_for(made, "driver@dunvelo.test")["can_pay"]);

  // Someone else's charge is not found, so its existence is not given away.
  for (const char* stranger : {"company@dunvelo.test", "driver@dunvelo.test"}) {
    const auto answer = upload(bearer(sign_in(stranger)), made.charge_id);
    EXPECT_EQ(answer.status, 404) << stranger;
  }
  // A charge that does not exist gets the same status as someone else's charge above, so the
  // status does not tell the two apart.
  EXPECT_EQ(upload(bearer(sign_in("org@dunvelo.test")), "0123456789ABCDEFGHJKMNPQRS").status, 404);

  // Staff acting for the payer: the receipt waits, nobody may add another.
  const auto staff_upload = upload(bearer(sign_in("employee@dunvelo.test")), made.charge_id, pdf, "", "paid in cash");
  ASSERT_EQ(staff_upload.status, 201) << staff_upload.body.dump();
  EXPECT_EQ(staff_upload.body["data"]["status"], "uploaded");
  EXPECT_EQ(staff_upload.body["data"]["note"], "paid in cash");
  // The upload itself moves the charge from unpaid to processing. That is why can_pay turns false
  // even for the payer and the next upload is answered 409.
  EXPECT_EQ(charge_status(made.charge_id), "processing");
  EXPECT_FALSE(charge_for(made, "org@dunvelo.test")["can_pay"]);
  const auto again = upload(bearer(sign_in("org@dunvelo.test")), made.charge_id);
  EXPECT_EQ(again.status, 409);
  EXPECT_EQ(again.error_code(), "CHARGE_NOT_PAYABLE");

  // The payer sees the receipt staff uploaded for them; another client does not.
  const auto file_id = staff_upload.body["data"]["receipt_file_id"].get<std::string>();
  // Reading a receipt goes with the charge and not only with the uploader: an employee sent this
  // file, yet the payer can open it.
  EXPECT_EQ(call("GET", "/files/" + file_id, {}, bearer(sign_in("org@dunvelo.test"))).status, 200);
  EXPECT_EQ(call("GET", "/files/" + file_id, {}, bearer(sign_in("company@dunvelo.test"))).status, 404);

  // A cancelled record takes no receipt.
  const auto cancelled = charge();
  // With no receipt waiting, cancelling the subject voids the charge at once. A charge with a
  // receipt waiting stays in processing, as a later test shows.
  money::subject_cancelled(*db(), kind, cancelled.subject_id);
  EXPECT_EQ(charge_status(cancelled.charge_id), "void");
  EXPECT_EQ(upload(bearer(sign_in("org@dunvelo.test")), cancelled.charge_id).error_code(), "CHARGE_NOT_PAYABLE");
}

// All cases use the same charge, which works only because a refused upload leaves it unpaid. If
// one were accepted, the charge would go to processing and the cases after it would be refused for
// that instead of for their own fault.
TEST_F(Money, UploadRefusesBadFilesAndFields) {
  const auto made = charge();
  const auto org = bearer(sign_in("org@dunvelo.test"));
  struct Case {
    const char* what;
    std::string bytes;
    std::string note;
    httplib::MultipartFormDataItems extra;
    const char* field;
    const char* code;
  };
  // Each case has one fault. The GIF needs the s suffix, since a plain literal would be cut at its
  // first zero byte. The large file starts with %PDF- so that its type is accepted and only its
  // size is wrong: 5 + 8,388,608 bytes is five over the limit. The large picture has 256 million
  // pixels.
  const Case cases[] = {
      {"no file", "", "a note alone", {}, "receipt", "required"},
      {"a GIF", "GIF89a\x01\0\x01\0"s, "", {}, "receipt", "file_type"},
      {"a web page named .jpg", "<html></html>", "", {}, "receipt", "file_type"},
      {"over 8 MB", "%PDF-" + std::string(8 * 1024 * 1024, 'x'), "", {}, "receipt", "file_too_large"},
      {"a picture of 16000 by 16000", pictures::png(16000, 16000), "", {}, "receipt", "image_too_large"},
      {"a note of 501 characters", png, std::string(501, 'n'), {}, "note", "too_big"},
      {"an unknown field", png, "", {{"amount", "5", "", ""}}, "amount", "unrecognized_keys"},
  };
  for (const auto& c : cases) {
    const auto answer = upload(org, made.charge_id, c.bytes, "", c.note, c.extra);
    EXPECT_EQ(answer.status, 422) << c.what;
    EXPECT_EQ(field_error(answer, c.field), c.code) << c.what << ": " << answer.body.dump();
  }
  // Checked once after all the cases: none of them may leave a payment row behind or move the
  // charge.
  EXPECT_EQ(receipts_of(made.charge_id), 0);
  EXPECT_EQ(charge_status(made.charge_id), "unpaid");
}

TEST_F(Money, UploadRepeatedWithItsKeyGetsTheFirstAnswerAndStoresNothingNew) {
  const auto made = charge();
  const auto org = bearer(sign_in("org@dunvelo.test"));
  // Counts the receipts of all charges, because the files table is not searched by charge here.
  // The count is therefore taken before the first upload and compared as a difference.
  const auto stored_files = [&] { return count("SELECT count(*) FROM files WHERE purpose = ?", "receipt"); };
  const int files_before = stored_files();
  const auto first = upload(org, made.charge_id, png, "receipt-key-1", "transfer of Monday");
  ASSERT_EQ(first.status, 201) << first.body.dump();
  // By now the charge is in processing, so a 201 can only come from the answer kept under the key.
  // Without the key the same request would be refused with CHARGE_NOT_PAYABLE, as the upload under
  // a new key is below.
  const auto repeat = upload(org, made.charge_id, png, "receipt-key-1", "transfer of Monday");
  EXPECT_EQ(repeat.status, 201);
  EXPECT_EQ(repeat.body, first.body);
  EXPECT_EQ(receipts_of(made.charge_id), 1);
  EXPECT_EQ(stored_files(), files_before + 1);

  // The same key for another file or another note is another request.
  for (const auto& [bytes, note] : {std::pair{pdf, "transfer of Monday"s}, std::pair{png, "transfer of Tuesday"s}}) {
    // The key is compared before the state of the charge: the charge is not payable at this point,
    // yet the answer is about the reused key.
    const auto other = upload(org, made.charge_id, bytes, "receipt-key-1", note);
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(other.error_code(), "IDEMPOTENCY_KEY_REUSED");
  }
  // A new key is a new upload, refused while the first receipt waits.
  EXPECT_EQ(upload(org, made.charge_id, png, "receipt-key-2").error_code(), "CHARGE_NOT_PAYABLE");
  EXPECT_EQ(receipts_of(made.charge_id), 1);
}

// A staff member's decision repeated after its answer was lost: with the
// key the repeat gets the first answer and changes nothing, where it used to
// be refused (confirm, reject) or recorded a second refund.
TEST_F(Money, DecisionsRepeatedWithTheirKeyGetTheFirstAnswerAndChangeNothing) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  // Copies the staff headers on each call, so a request carries one key only and the sign-in
  // headers stay unchanged for the next.
  const auto keyed = [&](const std::string& key) {
    auto headers = staff;
    headers.emplace("Idempotency-Key", key);
    return headers;
  };
  // Confirm and reject each use up a waiting receipt, so each needs a charge of its own. The
  // refund then uses the confirmed one.
  const auto confirmed = charge("org@dunvelo.test", 10'000);
  const auto rejected = charge("org@dunvelo.test", 10'000);
  const auto to_confirm = uploaded(confirmed.charge_id);
  const auto to_reject = uploaded(rejected.charge_id);
  struct Case {
    std::string payment, action;
    Json body;
  };
  // The order matters: a refund is accepted only once its receipt is confirmed. Refunding 40 of
  // 100 leaves room for the same refund again, 80 in all, so a repeat that was not recognised
  // would add a second row instead of being refused for its amount.
  const Case cases[] = {
      {to_confirm, "confirm", {{"reference", "TRX-1"}}},
      {to_reject, "reject", {{"reason", "The amount did not arrive"}}},
      {to_confirm, "refunds", {{"amount", 40}, {"reason", "Part of the load was not carried"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const std::string path = "/payments/" + c.payment + "/" + c.action;
    const auto first = call("POST", path, c.body, keyed("decision-" + c.action));
    ASSERT_EQ(first.status, 200) << first.body.dump();
    const auto repeat = call("POST", path, c.body, keyed("decision-" + c.action));
    EXPECT_EQ(repeat.status, 200) << repeat.body.dump();
    EXPECT_EQ(repeat.body, first.body);
    Json other = c.body;
    other["reason"] = "another reason";
    // A confirm carries a reference and no reason, so its whole body is replaced. The changed
    // request is valid in itself and differs from the first only in the value.
    if (c.action == "confirm") other = {{"reference", "TRX-2"}};
    EXPECT_EQ(call("POST", path, other, keyed("decision-" + c.action)).error_code(), "IDEMPOTENCY_KEY_REUSED");
    // The audit action is payment.refund while the path says refunds, hence the mapping. One row
    // means that neither the repeat nor the request with the changed body was recorded.
    auto audited = db()->query("SELECT count(*) FROM audit_log WHERE action = ? AND subject_id = ?",
                               "payment." + (c.action == "refunds" ? "refund"s : c.action), c.payment);
    audited.step();
    EXPECT_EQ(audited.integer(0), 1);
  }
  EXPECT_EQ(count("SELECT count(*) FROM refunds WHERE payment_id = ?", to_confirm), 1);
  // The repeated confirm must not pass the payment on to the subject's handler a second time.
  EXPECT_EQ(paid_calls(confirmed.subject_id), 1);
  EXPECT_EQ(charge_status(confirmed.charge_id), "paid");
  EXPECT_EQ(charge_status(rejected.charge_id), "unpaid");
}

class MoneyLostAnswer : public Money {
 protected:
  // The counter starts at one, so one answer is lost: the first upload in the test below is
  // answered 503 although its receipt is stored, and the second is answered normally.
  void configure(http::Config& config) override { config.lose_receipt_answers = std::make_shared<std::atomic<int>>(1); }
};

TEST_F(MoneyLostAnswer, RetryAfterALostAnswerGetsTheStoredReceipt) {
  const auto made = charge();
  const auto org = bearer(sign_in("org@dunvelo.test"));
  const auto lost = upload(org, made.charge_id, png, "lost-answer-key");
  EXPECT_EQ(lost.status, 503);
  EXPECT_EQ(lost.error_code(), "SERVER");
  EXPECT_EQ(receipts_of(made.charge_id), 1);  // kept all the same

  // Only the key ties this request to the receipt already stored. The charge is in processing, so
  // an upload without the key would be refused and the client could not learn the id of its
  // receipt.
  const auto retry = upload(org, made.charge_id, png, "lost-answer-key");
  ASSERT_EQ(retry.status, 201) << retry.body.dump();
  EXPECT_EQ(receipts_of(made.charge_id), 1);
  auto row = db()->query("SELECT id FROM payments WHERE charge_id = ?", made.charge_id);
  ASSERT_TRUE(row.step());
  // The id is compared with the row in the table, which shows that the answer describes the stored
  // receipt and not a new one.
  EXPECT_EQ(retry.body["data"]["id"], row.text(0));
}

// One receipt of 100 SDG through the staff's actions, step by step: each
// row is an action, what it must answer and what the charge is afterwards.
TEST_F(Money, ConfirmRejectAndRefundFollowTheReceiptStates) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  const auto made = charge();
  const auto first = uploaded(made.charge_id);

  struct Step {
    const char* action;  // confirm, reject, refunds, upload
    Json body;
    int status;
    const char* code;  // error code, or the field error as "field:code"
    const char* charge_after;
  };
  // The receipt the steps act on. The upload step replaces it, so the steps before it concern the
  // rejected receipt and those after it the second one.
  std::string payment = first;
  // Each step starts from the state the one before it left, so rows cannot be moved or removed
  // alone. The refunds trace the balance: 0.015 is not a whole number of cents, 40 leaves 60,
  // 60.01 is one cent too much, and 60 brings the charge to refunded. After that even 0.01 is
  // refused for the state and not for the amount. The refused steps repeat the charge status of
  // the row above them, since they must change nothing.
  const Step steps[] = {
      {"refunds", {{"amount", 10}, {"reason", "early"}}, 409, "PAYMENT_STATE", "processing"},
      {"reject", Json::object(), 422, "reason:invalid_type", "processing"},
      {"reject", {{"reason", "   "}}, 422, "reason:too_small", "processing"},
      {"reject", {{"reason", "The amount did not arrive"}}, 200, "", "unpaid"},
      {"reject", {{"reason", "again"}}, 409, "PAYMENT_STATE", "unpaid"},
      {"confirm", Json::object(), 409, "PAYMENT_STATE", "unpaid"},
      {"upload", nullptr, 201, "", "processing"},
      {"confirm", {{"reference", std::string(81, '7')}}, 422, "reference:too_big", "processing"},
      {"confirm", {{"reference", " BOK-\xD9\xA4\xD9\xA4\xD9\xA7\xD9\xA1 "}}, 200, "", "paid"},  // Arabic digits
      {"confirm", Json::object(), 409, "PAYMENT_STATE", "paid"},
      {"reject", {{"reason", "late"}}, 409, "PAYMENT_STATE", "paid"},
      {"refunds", {{"amount", 0.015}, {"reason", "part"}}, 422, "amount:not_multiple_of", "paid"},
      {"refunds", {{"amount", 40}, {"reason", "Part of the load was not carried"}}, 200, "", "paid"},
      {"refunds", {{"amount", 60.01}, {"reason", "rest"}}, 422, "amount:too_big", "paid"},
      {"refunds", {{"amount", 60}, {"reason", "Order cancelled"}}, 200, "", "refunded"},
      {"refunds", {{"amount", 0.01}, {"reason", "more"}}, 409, "PAYMENT_STATE", "refunded"},
  };
  for (const auto& step : steps) {
    Answer answer;
    // An upload is multipart and cannot go through call(). The helper checks the 201 itself, so
    // the status is filled in here only to satisfy the common check below.
    if (std::string_view(step.action) == "upload") {
      payment = uploaded(made.charge_id);
      answer.status = 201;
    } else {
      answer = call("POST", "/payments/" + payment + "/" + step.action, step.body, staff);
    }
    const std::string label = std::string(step.action) + " " + step.body.dump();
    EXPECT_EQ(answer.status, step.status) << label << ": " << answer.body.dump();
    const std::string expected(step.code);
    // A code with a colon stands for a field error: "amount:too_big" expects VALIDATION as the
    // error code and too_big under the field amount. Without a colon it is the error code itself,
    // and an empty one expects no error.
    if (const auto colon = expected.find(':'); colon != std::string::npos) {
      EXPECT_EQ(answer.error_code(), "VALIDATION") << label;
      EXPECT_EQ(field_error(answer, expected.substr(0, colon)), expected.substr(colon + 1)) << label;
    } else if (!expected.empty()) {
      EXPECT_EQ(answer.error_code(), expected) << label;
    }
    EXPECT_EQ(charge_status(made.charge_id), step.charge_after) << label;
  }

  // The rejected receipt keeps its reason; the confirmed one its trimmed reference, in Western digits, and refunds.
  const auto shown = charge_for(made, "org@dunvelo.test");
  // The payments come in the order they were uploaded, so the rejected receipt is first and the
  // confirmed one second.
  ASSERT_EQ(shown["payments"].size(), 2u);
  EXPECT_EQ(shown["payments"][0]["status"], "rejected");
  EXPECT_EQ(shown["payments"][0]["reason"], "The amount did not arrive");
  EXPECT_EQ(shown["payments"][1]["status"], "confirmed");
  // Answers give amounts in units of the currency and the tables keep cents, so this 100 is the
  // same sum as the 10'000 read from refunded_cents below.
  EXPECT_EQ(shown["refunded"], 100);
  EXPECT_FALSE(shown["can_pay"]);
  EXPECT_EQ(paid_calls(made.subject_id), 1);
  auto stored = db()->query("SELECT reference, refunded_cents FROM payments WHERE id = ?", payment);
  ASSERT_TRUE(stored.step());
  // The spaces around the reference are gone and its digits were converted before storing, so the
  // same reference typed in either script ends up as one value.
  EXPECT_EQ(stored.text(0), "BOK-4471");
  EXPECT_EQ(stored.integer(1), 10'000);

  // The payer was told of each decision in both languages; staff actions are audited.
  auto told = db()->query("SELECT title_en, title_ar FROM notifications WHERE user_id = ? AND link = ? ORDER BY id",
                          user_id("org@dunvelo.test"), "/solutions/" + made.subject_id);
  std::vector<std::string> titles;
  while (told.step()) {
    titles.push_back(told.text(0));
    EXPECT_FALSE(told.text(1).empty());
  }
  // Four messages, in the order of the successful decisions. The refused steps sent nothing to the
  // payer.
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Receipt rejected", "Payment confirmed", "Refund recorded", "Refund recorded"}));
  // One reject, one confirm and two refunds, over both receipts of the charge. The refused steps
  // leave no audit row.
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action LIKE 'payment.%' AND subject_id IN "
                  "(SELECT id FROM payments WHERE charge_id = ?)",
                  made.charge_id),
            4);
}

// The revenue and commission sums kept per day equal a recount from the
// receipts, refunds and earnings themselves, after the demo's history and
// writes of every kind.
TEST_F(Money, DaySumsEqualARecountAfterAMixOfWrites) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  const auto refunded = charge("org@dunvelo.test", 10'000, "SDG");
  const auto refunded_receipt = uploaded(refunded.charge_id);
  ASSERT_EQ(call("POST", "/payments/" + refunded_receipt + "/confirm", Json::object(), staff).status, 200);
  ASSERT_EQ(
      call("POST", "/payments/" + refunded_receipt + "/refunds", Json{{"amount", 20}, {"reason", "x"}}, staff).status,
      200);
  // A rejected receipt brings in no money, so its 70 USD must not appear in the sums.
  const auto rejected = charge("org@dunvelo.test", 7'000, "USD");
  ASSERT_EQ(call("POST", "/payments/" + uploaded(rejected.charge_id) + "/reject", Json{{"reason", "x"}}, staff).status,
            200);
  const auto moved = charge("org@dunvelo.test", 3'000, "USD");
  const auto moved_receipt = uploaded(moved.charge_id);
  ASSERT_EQ(call("POST", "/payments/" + moved_receipt + "/confirm", Json::object(), staff).status, 200);
  // Writes no request makes today, which the sums must follow all the same.
  db()->run("UPDATE payments SET decided_at = decided_at - 40 * 86400 WHERE id = ?", moved_receipt);
  // The same receipt has just had its day moved back by 40 days. Its 30 USD must now leave one
  // group and 50 SDG must appear in another, which tests a change of amount and currency on a
  // charge already counted.
  db()->run("UPDATE charges SET amount_cents = 5000, currency = 'SDG' WHERE id = ?", moved.charge_id);
  // A refund belongs to its own day and not to that of its payment, so only the refunded sum moves
  // by three days.
  db()->run("UPDATE refunds SET at = at - 3 * 86400 WHERE payment_id = ?", refunded_receipt);
  db()->run("DELETE FROM refunds WHERE id = (SELECT min(id) FROM refunds WHERE payment_id <> ?)", refunded_receipt);
  // A confirmed receipt that is no longer confirmed must drop out of the received sum. Receipts
  // with refunds are passed over, so this write touches only the received side.
  db()->run(
      "UPDATE payments SET status = 'rejected' WHERE id = (SELECT min(id) FROM payments WHERE status = "
      "'confirmed' AND id NOT IN (SELECT payment_id FROM refunds))");
  // Moves an earning to the day before and lowers its net by a cent in one statement, so the old
  // day must lose the old net and the new day gain the new one.
  db()->run("UPDATE earnings SET at = at - 86400, net_cents = net_cents - 1 WHERE id = (SELECT min(id) FROM earnings)");
  db()->run("DELETE FROM earnings WHERE id = (SELECT max(id) FROM earnings)");
  db()->run(
      "INSERT INTO earnings (payee_id, source, subject_id, subject_number, gross_cents, commission_cents, net_cents, "
      "currency, at) SELECT payee_id, 'solution', subject_id, subject_number, 0, 0, 0, 'USD', at FROM earnings "
      "WHERE id = (SELECT min(id) FROM earnings)");  // an earning of nothing still makes its group

  // Reads exactly five columns and joins them into one string for each row. A query with more
  // values has to join some of them in SQL, as the commission queries do.
  auto rows = [&](const std::string& sql) {
    std::vector<std::string> found;
    auto row = db()->query(sql);
    while (row.step())
      found.push_back(row.text(0) + " " + row.text(1) + " " + row.text(2) + " " + row.text(3) + " " + row.text(4));
    return found;
  };
  // Groups where both sums are zero are left out: a day whose receipts have all moved away may
  // still have its row here, while the recount has no group for it.
  const auto kept = rows(
      "SELECT day, kind, currency, received, refunded FROM revenue_days WHERE received <> 0 OR refunded <> 0 "
      "ORDER BY 1, 2, 3");
  // Receipts count on the day they were decided and refunds on the day they were made, whatever
  // the state of their payment. The 7200 seconds added before the division start each day two
  // hours before midnight UTC: second 79,200 becomes 86,400 and falls on day 1, not day 0.
  const auto recount = rows(
      "SELECT day, kind, currency, sum(received), sum(refunded) FROM ("
      " SELECT (p.decided_at + 7200) / 86400 AS day, c.kind, c.currency, c.amount_cents AS received, 0 AS refunded"
      " FROM payments p JOIN charges c ON c.id = p.charge_id WHERE p.status = 'confirmed' AND p.decided_at IS NOT NULL"
      " UNION ALL SELECT (r.at + 7200) / 86400, c.kind, c.currency, 0, r.amount_cents"
      " FROM refunds r JOIN payments p ON p.id = r.payment_id JOIN charges c ON c.id = p.charge_id"
      ") GROUP BY 1, 2, 3 ORDER BY 1, 2, 3");
  EXPECT_GT(recount.size(), 3u);  // the demo's history and this test's own
  EXPECT_EQ(kept, recount);

  // Filtered by the number of earnings and not by the sums, because the earning of nothing
  // inserted above has sums of zero but still counts as one.
  const auto kept_commission = rows(
      "SELECT day || ' ' || source, currency, earnings, gross, commission || ' ' || net FROM commission_days "
      "WHERE earnings <> 0 ORDER BY day, source, currency");
  const auto commission_recount = rows(
      "SELECT ((at + 7200) / 86400) || ' ' || source, currency, count(*), sum(gross_cents), "
      "sum(commission_cents) || ' ' || sum(net_cents) FROM earnings GROUP BY (at + 7200) / 86400, source, currency "
      "ORDER BY (at + 7200) / 86400, source, currency");
  // Two empty lists would also be equal, so the sizes are checked before the contents are
  // compared.
  EXPECT_GT(commission_recount.size(), 3u);
  EXPECT_EQ(kept_commission, commission_recount);
}

// Amounts such as 0.07 and 12345.60 have no exact binary form, while the tables keep whole cents:
// 7 + 1,234,560 = 1,234,567. If a conversion came out one cent high, the second refund would be
// too big. One cent low, and the charge would stay paid instead of refunded.
TEST_F(Money, AnAmountInCentsRefundsToTheCent) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  const auto made = charge("org@dunvelo.test", 1'234'567, "USD");  // 12,345.67
  const auto payment = uploaded(made.charge_id);
  ASSERT_EQ(call("POST", "/payments/" + payment + "/confirm", Json::object(), staff).status, 200);
  const auto part = call("POST", "/payments/" + payment + "/refunds", Json{{"amount", 0.07}, {"reason", "x"}}, staff);
  ASSERT_EQ(part.status, 200) << part.body.dump();
  EXPECT_EQ(part.body["data"]["refunded"], 0.07);
  const auto rest =
      call("POST", "/payments/" + payment + "/refunds", Json{{"amount", 12345.60}, {"reason", "x"}}, staff);
  ASSERT_EQ(rest.status, 200) << rest.body.dump();
  EXPECT_EQ(rest.body["data"]["refunded"], 12345.67);
  EXPECT_EQ(charge_status(made.charge_id), "refunded");
}

TEST_F(Money, ARecordCancelledAfterPaymentShowsRefundDueUntilRefunded) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));

  // Paid, then cancelled.
  const auto paid = charge();
  const auto payment = uploaded(paid.charge_id);
  ASSERT_EQ(call("POST", "/payments/" + payment + "/confirm", Json::object(), staff).status, 200);
  money::subject_cancelled(*db(), kind, paid.subject_id);
  // Looks the receipt up in the staff's list of confirmed payments, first page only. If it is not
  // there the result is null, whose refund_due is neither true nor false, so both kinds of check
  // fail.
  const auto listed = [&](const std::string& id) {
    const auto page = call("GET", "/payments?status=confirmed&per_page=100", {}, staff);
    for (const auto& item : page.body["data"])
      if (item["id"] == id) return item;
    return Json();
  };
  EXPECT_EQ(listed(payment)["refund_due"], true);
  // Unlike an unpaid charge, a paid one is not voided by the cancellation. The debt shows only in
  // refund_due until the refund of the full amount closes it.
  EXPECT_EQ(charge_status(paid.charge_id), "paid");
  ASSERT_EQ(
      call("POST", "/payments/" + payment + "/refunds", Json{{"amount", 100}, {"reason", "cancelled"}}, staff).status,
      200);
  EXPECT_EQ(listed(payment)["refund_due"], false);
  EXPECT_EQ(charge_status(paid.charge_id), "refunded");

  // Cancelled while its receipt waited: the money may have arrived, so staff
  // still decide; confirmed, it is owed back and the record is not moved on.
  const auto waiting = charge();
  const auto late = uploaded(waiting.charge_id);
  money::subject_cancelled(*db(), kind, waiting.subject_id);
  EXPECT_EQ(charge_status(waiting.charge_id), "processing");
  ASSERT_EQ(call("POST", "/payments/" + late + "/confirm", Json::object(), staff).status, 200);
  EXPECT_EQ(charge_status(waiting.charge_id), "paid");
  EXPECT_EQ(listed(late)["refund_due"], true);
  // The confirm succeeded, but the handler for paid charges must not run for a cancelled subject.
  EXPECT_EQ(paid_calls(waiting.subject_id), 0);

  // ... and rejected, the charge ends void instead of payable again.
  const auto other = charge();
  const auto never = uploaded(other.charge_id);
  money::subject_cancelled(*db(), kind, other.subject_id);
  ASSERT_EQ(call("POST", "/payments/" + never + "/reject", Json{{"reason", "no money"}}, staff).status, 200);
  // For a subject that is still active the same rejection returns the charge to unpaid, which
  // would let the payer upload again.
  EXPECT_EQ(charge_status(other.charge_id), "void");
  EXPECT_FALSE(charge_for(other, "org@dunvelo.test")["can_pay"]);
}

TEST_F(Money, TwoConfirmsOfOneReceiptAtOnceSucceedOnce) {
  const auto first = bearer(sign_in("employee@dunvelo.test"));
  const auto second = bearer(sign_in("admin@dunvelo.test"));
  // A single race may happen to run one after the other, so it is repeated: four rounds of confirm
  // against confirm and four of confirm against reject, each on a new charge.
  for (int round = 0; round < 8; ++round) {
    const auto made = charge();
    const auto payment = uploaded(made.charge_id);
    Answer answers[2];
    // Round by round, confirm against confirm and confirm against reject.
    const bool both_confirm = round % 2 == 0;
    const auto act = [&](int i) {
      answers[i] = i == 0 || both_confirm
                       ? call("POST", "/payments/" + payment + "/confirm", Json::object(), i == 0 ? first : second)
                       : call("POST", "/payments/" + payment + "/reject", Json{{"reason", "x"}}, second);
    };
    // The second request runs in the thread and the first on this one. Each writes its own element
    // of answers, and the join must come before the answers are read and before the round's
    // variables, which act holds by reference, go away.
    std::thread racing(act, 1);
    act(0);
    racing.join();
    const int winners = (answers[0].status == 200) + (answers[1].status == 200);
    EXPECT_EQ(winners, 1) << "round " << round << ": " << answers[0].body.dump() << answers[1].body.dump();
    for (const auto& answer : answers)
      if (answer.status != 200) {
        EXPECT_EQ(answer.error_code(), "PAYMENT_STATE") << "round " << round;
      }
    // When both confirm, whichever wins leaves the charge paid. In the other rounds it is paid
    // only if request 0 won: if the reject wins, the charge is unpaid and the handler was not
    // called.
    const bool confirmed = answers[0].status == 200 || both_confirm;
    EXPECT_EQ(charge_status(made.charge_id), confirmed ? "paid" : "unpaid") << "round " << round;
    EXPECT_EQ(paid_calls(made.subject_id), confirmed ? 1 : 0) << "round " << round;
  }
}

// Pages read from either end of the index make the one list the receipts'
// order gives, with nothing left out or shown twice.
TEST_F(Money, PaymentPagesWalkTheListInOrderFromBothEnds) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  for (const std::string status : {"", "uploaded", "confirmed"}) {
    // Waiting receipts are listed oldest first and the other lists newest first. The rowid settles
    // the order of receipts with the same time, without which they could change places between
    // pages.
    const std::string order = status == "uploaded" ? "at, rowid" : "at DESC, rowid DESC";
    std::vector<std::string> expected;
    // The numbered parameter is bound once and used twice, and an empty status matches every
    // payment.
    auto rows = db()->query("SELECT id FROM payments WHERE ?1 = '' OR status = ?1 ORDER BY " + order, status);
    while (rows.step()) expected.push_back(rows.text(0));
    // With three to a page, more than three receipts make sure that at least one page boundary is
    // crossed.
    ASSERT_GT(expected.size(), 3u) << status;
    std::vector<std::string> walked;
    // The walk ends once enough receipts are collected. The limit on pages stops it when the route
    // keeps answering with empty pages.
    for (int page = 1; walked.size() < expected.size() && page < 100; ++page) {
      const auto answer =
          call("GET", "/payments?status=" + status + "&per_page=3&page=" + std::to_string(page), {}, staff);
      ASSERT_EQ(answer.status, 200) << status;
      EXPECT_EQ(answer.body["meta"]["total"], expected.size()) << status;
      for (const auto& item : answer.body["data"]) walked.push_back(item["id"]);
    }
    EXPECT_EQ(walked, expected) << status;
  }
}

TEST_F(Money, PaymentsListFiltersAndReferenceCheck) {
  const auto staff = bearer(sign_in("employee@dunvelo.test"));
  // Only this account is given an organization name here, so the list has to show both forms of
  // the client: the organization's name, and the account's own name for the company.
  db()->run("UPDATE users SET organization_name = 'Al Amal Development' WHERE email = 'org@dunvelo.test'");
  const auto waiting = charge();
  const auto confirmed = charge("company@dunvelo.test", 250'050, "USD");
  const auto waiting_id = uploaded(waiting.charge_id);
  // The helper uploaded() signs in as the organization, which is not the payer of this charge, so
  // the company uploads for itself.
  const auto company_upload = upload(bearer(sign_in("company@dunvelo.test")), confirmed.charge_id, pdf, "", "wire");
  ASSERT_EQ(company_upload.status, 201);
  const auto confirmed_id = company_upload.body["data"]["id"].get<std::string>();
  ASSERT_EQ(call("POST", "/payments/" + confirmed_id + "/confirm", Json{{"reference", "FT-99812"}}, staff).status, 200);

  const auto uploaded_page = call("GET", "/payments?status=uploaded&page=1&per_page=100", {}, staff);
  ASSERT_EQ(uploaded_page.status, 200);
  std::set<std::string> ids;
  for (const auto& item : uploaded_page.body["data"]) {
    EXPECT_EQ(item["status"], "uploaded");
    ids.insert(item["id"]);
  }
  EXPECT_TRUE(ids.contains(waiting_id));
  EXPECT_FALSE(ids.contains(confirmed_id));
  // The set drops duplicates, so a receipt listed twice would make the total larger than its size.
  // The check needs all waiting receipts to fit on this one page of 100.
  EXPECT_EQ(uploaded_page.body["meta"]["total"], static_cast<int>(ids.size()));

  Json item;
  const auto confirmed_page = call("GET", "/payments?status=confirmed&per_page=100", {}, staff);
  for (const auto& each : confirmed_page.body["data"])
    if (each["id"] == confirmed_id) item = each;
  // The item stays null when the receipt is not on the page, and the test stops here instead of
  // reading fields from it.
  ASSERT_TRUE(item.is_object());
  EXPECT_EQ(item["client"], "Nile Freight Company");  // no organization name: the account's name
  EXPECT_EQ(item["subject"], (Json{{"type", "solution"}, {"id", confirmed.subject_id}, {"number", "7001"}}));
  EXPECT_EQ(item["amount"], 2500.5);
  EXPECT_EQ(item["currency"], "USD");
  EXPECT_EQ(item["reference"], "FT-99812");
  EXPECT_EQ(item["note"], "wire");
  EXPECT_EQ(item["refunded"], 0);
  EXPECT_EQ(item["refund_due"], false);
  EXPECT_EQ(item["receipt_file_id"].get<std::string>().size(), 26u);
  for (const auto& each : uploaded_page.body["data"])
    if (each["id"] == waiting_id) {
      EXPECT_EQ(each["client"], "Al Amal Development");
    }

  // "paid" is a status of charges and not of receipts. It is refused as a field error instead of
  // giving an empty list.
  EXPECT_EQ(field_error(call("GET", "/payments?status=paid", {}, staff), "status"), "invalid_value");

  struct Check {
    const char* reference;
    bool used;
  };
  // The stored reference is found whatever the spaces around it, the case of its letters or the
  // script of its digits, here mixed from two Arabic ranges. It must match as a whole, so FT-9981
  // is not found in FT-99812, and a blank reference counts as unused.
  for (const auto& check :
       {Check{"FT-99812", true}, Check{"  ft-99812 ", true}, Check{"FT-\xD9\xA9\xD9\xA9\xD9\xA8\xDB\xB1\xDB\xB2", true},
        Check{"FT-9981", false}, Check{"   ", false}}) {
    // The spaces and the bytes of the Arabic digits cannot stand in a query string as they are.
    const auto query = httplib::detail::encode_query_param(check.reference);
    const auto answer = call("GET", "/payments/reference-check?reference=" + query, {}, staff);
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["data"]["used"], check.used) << "'" << check.reference << "'";
  }
}

}  // namespace
}  // namespace dv::test
