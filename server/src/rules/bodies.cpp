/*
 * Describes the request bodies the server accepts: the members of each, the rule a member's value
 * follows and whether it may be left out. The functions hand out a Body that is built on the first
 * call, kept for the life of the program and shared by all callers, who pass it to rules::check
 * with the input and get back the checked value or an error code by field. Conditions that span
 * several members are separate functions given to the Body as its second argument. Field lists
 * used by more than one body come from helpers that return a fresh copy.
 */
#include "rules/bodies.hpp"

#include <initializer_list>

#include "rules/schema.hpp"

namespace dv::rules::bodies {
namespace {

using namespace kinds;
using enum Presence;

// one_of takes a list of choices, so a single accepted value is still written as a list.
constexpr std::array<std::string_view, 1> kDraftKinds{"delivery"};
constexpr std::array<std::string_view, 1> kReportFormats{"csv"};
// The status moves each collection's status endpoint makes; the others are
// reached through their own actions.
constexpr std::array<std::string_view, 2> kRentalMoves{"active", "completed"};
// Other fleet statuses, such as "found" or "approved", are refused as a target of the status
// endpoint.
constexpr std::array<std::string_view, 2> kFleetMoves{"processing", "not_found"};
// "offered", "accepted", "declined" and "payment_confirmed" are left out, so the status endpoint
// cannot be used to skip the offer or the payment.
constexpr std::array<std::string_view, 3> kSolutionMoves{"pricing", "in_progress", "completed"};

// Shared by every reason below and by the note sent with a receipt, so changing it moves all those
// limits together.
constexpr std::size_t kReasonMax = 500;

using Fields = std::vector<Field>;

// The head is taken by value, so the list it came from stays as it was; settings_change relies on
// this when it extends the fields of settings.
Fields extended(Fields head, std::initializer_list<Field> tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Every field optional; each one present still follows its rule.
Fields all_optional(Fields fields) {
  // Only the outer list is changed. In a delivery draft the pickup may be missing, but a pickup
  // that is sent still needs its lat and lng.
  for (auto& field : fields) field.presence = optional;
  return fields;
}

// An amount the client echoes as it received it: a number or a numeric text.
Rule received_amount() { return read_from_text(positive_amount(1e15)); }

// The inner Body sits behind a shared pointer to const, so copies of the rule share one Body that
// none of them can change.
Rule nested(Fields fields) { return record(std::make_shared<const Body>(std::move(fields))); }

// The version of the record the form was read at (platform/edit_versions.hpp).
Field read_version() { return {"version", whole(1), optional}; }

// Organization accounts need the organization's name.
void organization_needs_name(const Json& value, FieldErrors& errors) {
  // Other roles, and a body without a role, pass untouched.
  if (value.value("role", "") != "organization") return;
  // The field's own rule lets an empty name through, so this is where it becomes an error. With
  // role "organization" and no name the answer is organization_name: "required".
  if (value.value("organization_name", "").empty()) errors.emplace("organization_name", "required");
}

// A text with nothing but white space counts as empty.
bool blank(const Json& value, const char* name) {
  // A missing member or one that is not text is blank too, so callers need not test for it first.
  const auto member = value.find(name);
  if (member == value.end() || !member->is_string()) return true;
  // Finding no character outside the white space set also covers the empty text.
  return member->get_ref<const std::string&>().find_first_not_of(" \t\r\n") == std::string::npos;
}

// Public texts come in an Arabic and an English member. A draft may be
// written in one language first, but each named thing needs at least one
// (`required` on both when both are empty); published, every text needs
// both (`both_languages` on the empty one). A member that failed its own
// rule keeps that error.
struct LanguagePair {
  const char* ar;
  const char* en;
  bool one_needed;  // false: both may stay empty while unpublished (a page's body)
};

// Adds errors for the pairs that lack a language. With title_ar filled and title_en empty, a draft
// passes, while a published record gets "both_languages" on title_en alone. With both empty, a
// draft gets "required" on both, if the pair is marked as needed.
void languages_filled(const Json& value, FieldErrors& errors, std::initializer_list<LanguagePair> pairs) {
  // A body without the flag is judged as a draft.
  const bool published = value.value("published", false);
  for (const auto& pair : pairs) {
    const bool ar_blank = blank(value, pair.ar);
    const bool en_blank = blank(value, pair.en);
    if (published) {
      // emplace leaves an entry that is already there, which is how a member keeps the error of
      // its own rule.
      if (ar_blank) errors.emplace(pair.ar, "both_languages");
      if (en_blank) errors.emplace(pair.en, "both_languages");
    } else if (pair.one_needed && ar_blank && en_blank) {
      errors.emplace(pair.ar, "required");
      errors.emplace(pair.en, "required");
    }
  }
}

void page_languages(const Json& value, FieldErrors& errors) {
  languages_filled(value, errors, {{"title_ar", "title_en", true}, {"body_ar", "body_en", false}});
}

// Unlike a page's body, a team member's title needs at least one language even in a draft.
void team_member_languages(const Json& value, FieldErrors& errors) {
  languages_filled(value, errors, {{"name_ar", "name_en", true}, {"title_ar", "title_en", true}});
}

void faq_languages(const Json& value, FieldErrors& errors) {
  languages_filled(value, errors, {{"question_ar", "question_en", true}, {"answer_ar", "answer_en", true}});
}

// These bounds are far narrower than those of a city, which may lie anywhere on the globe. A
// city's stored position can therefore be refused as a pickup or dropoff.
Fields delivery_point() {
  return {
      {"lat", number(8, 23.5)},
      {"lng", number(21, 39.5)},
      {"address", line_upto(255), empty_absent},
  };
}

// The estimate, the order and the draft all start from this list, so a member added here reaches
// all three. In the draft it becomes optional.
Fields delivery_estimate_fields() {
  return {
      {"pickup", nested(delivery_point())},
      {"dropoff", nested(delivery_point())},
      {"weight_kg", positive_amount(100'000)},
      {"category", one_of(enums::delivery_categories)},
  };
}

// The common part of the four registration bodies. user_create lists its own members, so a change
// here does not reach accounts made through it.
Fields account_fields() {
  return {
      {"name", line(1, 120)},
      {"phone", phone()},
      {"password", password()},
      {"email", email()},
  };
}

}  // namespace

// The password has only a length limit and not the password() rule for new ones, so a change to
// that rule does not turn away people whose password was set before. The code is optional because
// the body alone cannot tell which accounts need it.
const Body& login() {
  static const Body body{{
      {"email", email()},
      {"password", untrimmed_text(1, 200)},
      {"code", six_digit_code(), optional},
  }};
  return body;
}

const Body& refresh() {
  // The browser sends its token as a cookie and may leave the body empty.
  static const Body body{{{"refresh_token", text_upto(512), empty_absent}}};
  return body;
}

const Body& password_forgot() {
  static const Body body{{{"email", email()}}};
  return body;
}

// An empty token is a field error here, unlike in email_verify, which lets it through.
const Body& password_reset() {
  static const Body body{{
      {"token", text(1, 512)},
      {"password", password()},
  }};
  return body;
}

const Body& email_verify() {
  // An empty token passes here so the answer is the link's own error.
  static const Body body{{{"token", plain_text(512)}}};
  return body;
}

// Members may be sent one at a time. An empty email counts as not sent, so it does not fail the
// email rule.
const Body& profile() {
  static const Body body{{
      {"name", line(1, 120), optional},
      {"phone", phone(), optional},
      {"email", email(), empty_absent},
      {"locale", one_of(enums::interface_languages), optional},
  }};
  return body;
}

// Only the new password has to meet password(); the current one is merely limited in length, so
// that a wrong one is found by comparing it and not by its shape.
const Body& password_change() {
  static const Body body{{
      {"current_password", plain_text(200)},
      {"password", password()},
  }};
  return body;
}

// Setting up asks for the password alone, enabling for a code alone, and disabling for both.
const Body& two_step_setup() {
  static const Body body{{{"password", plain_text(200)}}};
  return body;
}

const Body& two_step_enable() {
  static const Body body{{{"code", six_digit_code()}}};
  return body;
}

const Body& two_step_disable() {
  static const Body body{{
      {"password", plain_text(200)},
      {"code", six_digit_code()},
  }};
  return body;
}

const Body& account_delete() {
  static const Body body{{{"password", plain_text(200)}}};
  return body;
}

// organization_name is optional as a field because only one role needs it;
// organization_needs_name, run as the cross rule, makes it required for that role.
const Body& user_create() {
  static const Body body{{
                             {"role", one_of(enums::created_roles)},
                             {"name", line(1, 120)},
                             {"phone", phone()},
                             {"password", password()},
                             {"email", email()},
                             {"organization_name", line_upto(160), empty_absent},
                             {"organization_type", one_of(enums::organization_types), optional},
                         },
                         &organization_needs_name};
  return body;
}

// The role comes from the full list of roles here, while user_create takes it from created_roles.
// The organization's name is not among the members that can be changed.
const Body& user_change() {
  static const Body body{{
      {"name", line(1, 120), optional},
      {"phone", phone(), optional},
      {"email", email(), empty_absent},
      {"role", one_of(enums::roles), optional},
      {"organization_type", one_of(enums::organization_types), optional},
      read_version(),
  }};
  return body;
}

// The name is required outright, since everyone registering here is an organization, and a missing
// type is filled in as "organization".
const Body& register_organization() {
  static const Body body{extended(
      account_fields(), {
                            {"organization_name", line(1, 160)},
                            {"organization_type", one_of(enums::organization_types), defaulted, "organization"},
                        })};
  return body;
}

// A vehicle partner gives nothing beyond the common account members.
const Body& register_vehicle_partner() {
  static const Body body{account_fields()};
  return body;
}

const Body& register_driver() {
  static const Body body{extended(account_fields(), {
                                                        {"delivery_category", one_of(enums::delivery_categories)},
                                                        {"state_id", id()},
                                                    })};
  return body;
}

// The years may come as a number or as text, so 5 and "5" are both accepted, and an empty box
// counts as not sent.
const Body& register_supplier() {
  static const Body body{extended(account_fields(), {
                                                        {"company_name", line(1, 160)},
                                                        {"category", one_of(enums::supplier_categories)},
                                                        {"state_id", id()},
                                                        {"city_id", id()},
                                                        {"address", line_upto(255), empty_absent},
                                                        {"years", read_from_text(whole(0, 200)), empty_absent},
                                                    })};
  return body;
}

// Maps a kind to its body; the partner's kind is written with a hyphen, not with the underscore of
// the role name. An unknown kind gives a null pointer, which the caller must test. Any other
// pointer stays valid, as it points to a static Body.
const Body* registration(std::string_view kind) {
  if (kind == "organization") return &register_organization();
  if (kind == "vehicle-partner") return &register_vehicle_partner();
  if (kind == "driver") return &register_driver();
  if (kind == "supplier") return &register_supplier();
  return nullptr;
}

const Body& delivery_estimate() {
  static const Body body{delivery_estimate_fields()};
  return body;
}

// An order that names no content or quantity is read as one package: the defaults put "package"
// and 1 into the checked value.
const Body& delivery_order() {
  static const Body body{
      extended(delivery_estimate_fields(), {
                                               {"recipient_name", line(1, 120)},
                                               {"recipient_phone", phone()},
                                               {"content", one_of(enums::content_kinds), defaulted, "package"},
                                               {"quantity", whole(1, 10'000), defaulted, 1},
                                               {"notes", text_upto(1000), empty_absent},
                                               {"organization_id", id(), optional},
                                           })};
  return body;
}

// The data member itself is required, but each member inside may be missing, so a draft can be
// saved with an empty object.
const Body& delivery_draft() {
  static const Body body{{
      {"kind", one_of(kDraftKinds)},
      {"data", nested(all_optional(delivery_estimate_fields()))},
  }};
  return body;
}

// At least one price is needed, and the upper limit follows the size of rental_units, which leaves
// room for one price in each unit. The year may be left out or sent as null.
const Body& vehicle() {
  static const Body body{{
      {"type", one_of(enums::listing_vehicle_types)},
      {"plate", plate()},
      {"city_id", id()},
      {"year", or_null(whole(1950, 2100)), optional},
      {"driver_available", flag(), defaulted, false},
      {"photo_file_id", id()},
      {"licence_file_id", id()},
      {"prices", list(nested({
                          {"unit", one_of(enums::rental_units)},
                          {"price", price()},
                      }),
                      1, enums::rental_units.size(), "unit")},
      {"owner_id", id(), optional},
      read_version(),
  }};
  return body;
}

// The three prices are optional, so the empty object used as the default fits the nested rule
// itself. Zero is within their range.
const Body& vehicle_approval() {
  static const Body body{{
      {"driver_prices",
       nested({
           {"hour", amount(0, 1'000'000'000), optional},
           {"day", amount(0, 1'000'000'000), optional},
           {"month", amount(0, 1'000'000'000), optional},
       }),
       defaulted, Json::object()},
      read_version(),
  }};
  return body;
}

// whole(1) gives the duration a lower limit only. A booking that does not mention a driver is read
// as one without.
const Body& booking() {
  static const Body body{{
      {"vehicle_id", id()},
      {"unit", one_of(enums::rental_units)},
      {"start_at", booking_start()},
      {"duration", whole(1)},
      {"with_driver", flag(), defaulted, false},
      {"notes", text_upto(500), empty_absent},
      {"organization_id", id(), optional},
  }};
  return body;
}

// with_driver has no default here, unlike in a booking, so the client must state it.
const Body& fleet_request() {
  // The end date is not compared with the start: the form keeps them in order.
  static const Body body{{
      {"vehicle_type", one_of(enums::fleet_vehicle_types)},
      {"vehicle_count", whole(1, 200)},
      {"start_date", date()},
      {"end_date", date()},
      {"location", line(1, 255)},
      {"with_driver", flag()},
      {"requirements", text_upto(2000), empty_absent},
      {"attachment_file_id", id(), optional},
      {"organization_id", id(), optional},
  }};
  return body;
}

// One currency covers the whole offer, not each match. The limit of 200 matches equals the largest
// vehicle_count a fleet request may ask for, so the two should change together.
const Body& fleet_offer() {
  static const Body body{{
      {"currency", one_of(enums::currencies)},
      {"matches", list(nested({
                           {"vehicle_id", id()},
                           {"unit", one_of(enums::fleet_offer_units)},
                           {"price", price()},
                       }),
                       1, 200, "vehicle_id")},
  }};
  return body;
}

const Body& catalog() {
  static const Body body{{
      {"title", line(1, 160)},
      {"description", text_upto(1000), empty_absent},
      read_version(),
  }};
  return body;
}

// A product without a unit gets "unit", the same default a line of a quote request gets.
const Body& product() {
  static const Body body{{
      {"name", line(1, 160)},
      {"unit", one_of(enums::procurement_units), defaulted, "unit"},
      {"description", text_upto(500), empty_absent},
      {"image_file_id", id(), optional},
      {"catalog_id", id(), optional},
      read_version(),
  }};
  return body;
}

// The limit of 100 items is also the limit of lines in supplier_quote. Raising it here alone would
// allow requests that no supplier could price in full.
const Body& quote_request() {
  static const Body body{{
      {"items", list(nested({
                         {"name", line(1, 160)},
                         {"quantity", positive_amount(10'000'000)},
                         {"unit", one_of(enums::procurement_units), defaulted, "unit"},
                     }),
                     1, 100)},
      {"delivery_city_id", id()},
      {"needed_by", date(), optional},
      {"notes", text_upto(1000), empty_absent},
      {"organization_id", id(), optional},
  }};
  return body;
}

// Prices refer to items by id and carry no quantity, since that stays with the request.
const Body& supplier_quote() {
  static const Body body{{
      {"currency", one_of(enums::currencies)},
      {"lines", list(nested({
                         {"item_id", id()},
                         {"unit_price", price()},
                     }),
                     1, 100, "item_id")},
      {"note", text_upto(1000), empty_absent},
  }};
  return body;
}

// The description is required even when a file is attached, so an attachment cannot stand in for
// it.
const Body& solution_request() {
  static const Body body{{
      {"description", text(1, 4000)},
      {"destination_city_id", id()},
      {"needed_by", date(), optional},
      {"attachment_file_id", id(), optional},
      {"organization_id", id(), optional},
  }};
  return body;
}

const Body& solution_offer() {
  static const Body body{{
      {"amount", price()},
      {"currency", one_of(enums::currencies)},
      {"note", text_upto(2000), empty_absent},
  }};
  return body;
}

// Earnings are named by whole numbers from 1 up, while the payee follows the id() rule. At least
// one earning must be listed, so a payout cannot be recorded for nothing.
const Body& payout() {
  static const Body body{{
      {"payee_id", id()},
      {"currency", one_of(enums::currencies)},
      {"earning_ids", list(whole(1), 1, 1000, "")},
      {"reference", numeral_line(1, 80)},
      {"paid_at", date()},
  }};
  return body;
}

// A filled trap box of up to 200 characters passes the check, which is what lets the endpoint see
// it.
const Body& contact_message() {
  // `website` is a trap box people never see; the endpoint reads it.
  static const Body body{{
      {"name", line(1, 120)},
      {"phone", phone()},
      {"message", text(1, 2000)},
      {"email", email(), empty_absent},
      {"website", plain_text(200), optional},
  }};
  return body;
}

// Each setting may be left out, so a change can carry just one. Only the two commissions also
// accept null, which is not the same as leaving them out.
const Body& settings() {
  static const Body body{{
      {"commission_delivery", or_null(number(0, 100)), optional},
      {"commission_rental", or_null(number(0, 100)), optional},
      {"idle_minutes", whole(5, 240), optional},
      {"unpaid_hours", whole(1, 720), optional},
      {"driver_max_active", whole(1, 20), optional},
      {"no_driver_alert_hours", whole(1, 72), optional},
      {"min_android", version(), optional},
      {"min_ios", version(), optional},
      {"min_windows", version(), optional},
  }};
  return body;
}

// Built from the fields of settings, so a setting added there is accepted here without another
// edit; only the version is extra.
const Body& settings_change() {
  static const Body body{extended(settings().fields(), {read_version()})};
  return body;
}

// The four rates have to be sent together; leaving one out is an error, not a wish to keep its old
// value.
const Body& delivery_rates() {
  static const Body body{{
      {"base_fee", rate()},
      {"per_km", rate()},
      {"per_kg", rate()},
      {"max_weight_kg", rate()},
      read_version(),
  }};
  return body;
}

// Leaving out active means true, so a form that edits an inactive account has to send false to
// keep it so. States and cities work the same way.
const Body& bank_account() {
  static const Body body{{
      {"bank_name", line(1, 120)},
      {"account_name", line(1, 160)},
      {"account_number", numeral_line(1, 60)},
      {"currency", one_of(enums::currencies)},
      {"active", flag(), defaulted, true},
      read_version(),
  }};
  return body;
}

const Body& state() {
  static const Body body{{
      {"name_ar", line(1, 80)},
      {"name_en", line(1, 80)},
      {"active", flag(), defaulted, true},
      read_version(),
  }};
  return body;
}

const Body& city() {
  static const Body body{{
      {"state_id", id()},
      {"name_ar", line(1, 80)},
      {"name_en", line(1, 80)},
      {"lat", number(-90, 90)},
      {"lng", number(-180, 180)},
      {"active", flag(), defaulted, true},
      read_version(),
  }};
  return body;
}

// Which languages a text needs is the cross rule's (languages_filled), so
// the texts themselves only have their upper limits.
const Body& site_page() {
  // The published flag has no default: the client must say whether this is a draft, because
  // page_languages judges the texts by it.
  static const Body body{{
                             {"title_ar", line_upto(160)},
                             {"title_en", line_upto(160)},
                             {"body_ar", plain_text(20'000)},
                             {"body_en", plain_text(20'000)},
                             {"published", flag()},
                             read_version(),
                         },
                         &page_languages};
  return body;
}

// The photo may be null, empty or left out, since plain_text accepts an empty text. The sort
// position is 0 when not given.
const Body& team_member() {
  static const Body body{{
                             {"name_ar", line_upto(120)},
                             {"name_en", line_upto(120)},
                             {"title_ar", line_upto(120)},
                             {"title_en", line_upto(120)},
                             {"sort", sort_position(), defaulted, 0},
                             {"published", flag()},
                             {"photo_file_id", or_null(plain_text(26)), optional},
                             read_version(),
                         },
                         &team_member_languages};
  return body;
}

// The length limits hold for drafts too; only the need for both languages waits until the entry is
// published.
const Body& faq() {
  static const Body body{{
                             {"question_ar", line_upto(300)},
                             {"question_en", line_upto(300)},
                             {"answer_ar", text_upto(3000)},
                             {"answer_en", text_upto(3000)},
                             {"sort", sort_position(), defaulted, 0},
                             {"published", flag()},
                             read_version(),
                         },
                         &faq_languages};
  return body;
}

// The list of phones may be empty but has to be present. The address and hours texts may also be
// empty, and no cross rule here compares their languages.
const Body& contact_details() {
  static const Body body{{
      {"phones", list(line(1, 30), 0, 6)},
      {"email", email(), empty_absent},
      {"address_ar", plain_text(300)},
      {"address_en", plain_text(300)},
      {"hours_ar", plain_text(200)},
      {"hours_en", plain_text(200)},
      read_version(),
  }};
  return body;
}

// Each date is checked alone; read_query then refuses a range that runs backwards or is too long.
// It uses the parsed dates without testing them, so date() must let through only real calendar
// days. The presence of format selects the CSV file, and leaving it out gives JSON.
const Body& report_query() {
  static const Body body{{
      {"from", date()},
      {"to", date()},
      {"format", one_of(kReportFormats), optional},
  }};
  return body;
}

const Body& empty() {
  static const Body body{{}};
  return body;
}

const Body& note() {
  static const Body body{{{"body", text(1, 2000)}}};
  return body;
}

const Body& reason() {
  static const Body body{{{"reason", text(1, kReasonMax)}}};
  return body;
}

// For decisions that need no words: the version is the only member, and an optional one.
const Body& decision() {
  static const Body body{{read_version()}};
  return body;
}

// Here the reason must be given; optional_reason is the form that accepts an empty one.
const Body& reasoned_decision() {
  static const Body body{{{"reason", text(1, kReasonMax)}, read_version()}};
  return body;
}

const Body& optional_reason() {
  static const Body body{{{"reason", text_upto(kReasonMax), empty_absent}}};
  return body;
}

// Any delivery status passes, unlike the short lists used for rentals, fleet requests and
// solutions. Whether the order may move there from its present status is not decided by this body.
const Body& order_status() {
  static const Body body{{{"to", one_of(enums::delivery_order_statuses)}}};
  return body;
}

const Body& order_assign() {
  static const Body body{{{"driver_id", id()}}};
  return body;
}

const Body& order_report() {
  static const Body body{{{"text", text(1, 1000)}}};
  return body;
}

// A real rental status such as "confirmed" still fails here, because only the moves in
// kRentalMoves are accepted.
const Body& rental_status() {
  static const Body body{{{"to", one_of(kRentalMoves)}}};
  return body;
}

const Body& fleet_status() {
  static const Body body{{{"to", one_of(kFleetMoves)}}};
  return body;
}

// The client sends back the total it was shown, as 1500 or as "1500.00".
const Body& fleet_approve() {
  static const Body body{{{"total", received_amount()}}};
  return body;
}

// Between 1 and 500 suppliers, so a request cannot be sent to nobody.
const Body& quote_send() {
  static const Body body{{{"supplier_ids", list(id(), 1, 500, "")}}};
  return body;
}

const Body& quote_award() {
  static const Body body{{{"quote_id", id()}}};
  return body;
}

const Body& solution_status() {
  static const Body body{{{"to", one_of(kSolutionMoves)}}};
  return body;
}

// The amount is required, so accepting names the sum agreed to and not just the offer.
const Body& solution_accept() {
  static const Body body{{{"amount", received_amount()}}};
  return body;
}

const Body& receipt_upload() {
  static const Body body{{{"note", text_upto(kReasonMax), empty_absent}}};
  return body;
}

// The reference may be left empty here, while a payout must have one; both are limited to 80
// characters.
const Body& payment_confirm() {
  static const Body body{{{"reference", numeral_line_upto(80), empty_absent}}};
  return body;
}

// The amount has no default, so a full refund must also state its sum, and the reason cannot be
// empty.
const Body& payment_refund() {
  static const Body body{{
      {"amount", price()},
      {"reason", text(1, kReasonMax)},
  }};
  return body;
}

}  // namespace dv::rules::bodies
