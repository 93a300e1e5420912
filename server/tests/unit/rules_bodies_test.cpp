// Whole request bodies: closed records, nesting, lists, defaults and the
// one rule across fields, per family of bodies.
#include <gtest/gtest.h>

#include "rules/bodies.hpp"
#include "rules/schema.hpp"

namespace dv::rules {
namespace {

namespace b = bodies;

const std::string kId = "01HZX3J8Q4V6W7Y9ABCDEFGHJK";
// Differs from kId in the last character alone, for lists whose ids must be distinct. kId itself
// stands in for any id a body needs.
const std::string kId2 = "01HZX3J8Q4V6W7Y9ABCDEFGHJM";

// Lies inside the accepted area. Tests that need a bad point push one coordinate over the edge,
// such as a latitude of 7.99 or a longitude of 39.51.
Json point() { return {{"lat", 15.6}, {"lng", 32.5}}; }

// A valid order without its optional fields. The spaces around the name and the local form of the
// phone are there on purpose, so that a passing check also shows what it normalises.
Json delivery_order() {
  return {{"pickup", point()}, {"dropoff", point()},         {"weight_kg", 12.5},
          {"category", "car"}, {"recipient_name", " Amna "}, {"recipient_phone", "0912345678"}};
}

// A valid vehicle whose plate has lower-case letters and surplus spaces for the check to fold. The
// innermost braces of prices make one object and the pair around them a list holding it.
Json vehicle() {
  return {{"type", "salon"},      {"plate", " kh  1234 "},  {"city_id", kId},
          {"photo_file_id", kId}, {"licence_file_id", kId}, {"prices", {{{"unit", "day"}, {"price", 25000}}}}};
}

// Takes the body by value, so the caller's copy stays unchanged and one base can serve many cases.
// A key that is already there is replaced, a new one is added.
Json with(Json body, const std::string& key, Json value) {
  body[key] = std::move(value);
  return body;
}

TEST(Bodies, AreClosedRecordsEvenForEmptyExtras) {
  const Json login = {{"email", "a@b.io"}, {"password", "secret"}};
  // Empty values get no leniency under an unknown key. For a known optional field such as an
  // order's notes, "" counts as left out instead.
  for (const Json& extra : {Json(""), Json(nullptr), Json::object(), Json("x")}) {
    SCOPED_TRACE(extra.dump());
    EXPECT_EQ(check(b::login(), with(login, "remember", extra)).errors,
              (FieldErrors{{"remember", "unrecognized_keys"}}));
  }
  auto order = delivery_order();
  // Nested records are closed as well, and the error names the field by its dotted path.
  order["pickup"]["floor"] = "";
  EXPECT_EQ(check(b::delivery_order(), order).errors, (FieldErrors{{"pickup.floor", "unrecognized_keys"}}));
}

TEST(Bodies, ABodyThatIsNoObjectFailsAsAWhole) {
  for (const Json& input : {Json(nullptr), Json::array(), Json("x")}) {
    // With no field to blame, the error is filed under the empty key, and no missing fields are
    // listed beside it.
    EXPECT_EQ(check(b::password_forgot(), input).errors, (FieldErrors{{"", "invalid_type"}}));
  }
}

TEST(Bodies, InvalidUtf8NeverBreaksTheAnswer) {
  // The bad bytes sit in a value and in a key, because both can end up in the answer: the key as
  // the name of an error, the value in the checked body.
  const Json input = {{"email", "a\xFF@b.io"}, {"pass\xFE", "x"}, {"password", "x"}};
  const auto result = check(b::login(), input);
  // The bad byte in the key comes back as EF BF BD, the UTF-8 form of the replacement character
  // U+FFFD. The email is refused as a wrong type, not as a badly formed address.
  EXPECT_EQ(result.errors, (FieldErrors{{"email", "invalid_type"}, {"pass\xEF\xBF\xBD", "unrecognized_keys"}}));
  // By default dump() throws on text that is not valid UTF-8, so a raw byte left in an error key
  // would fail here.
  EXPECT_NO_THROW(Json(result.errors).dump());
  EXPECT_NO_THROW(result.value.dump());
}

// A body under the JSON cap may nest hundreds of thousands of levels deep
// (the parser takes it); checking it must not recurse into the nesting.
TEST(Bodies, DeepNestingFailsItsFieldInsteadOfExhaustingTheStack) {
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  struct Case {
    const Body& body;
    // Kept as text and parsed inside the loop, since copying a Json value this deep would itself
    // recurse through the nesting.
    std::string text;
    FieldErrors errors;
  };
  const Case cases[] = {
      {b::delivery_estimate(),
       R"({"pickup":{"lat":15.6,"lng":32.5},"dropoff":{"lat":15.6,"lng":32.5},"category":"car","weight_kg":)" + deep +
           "}",
       {{"weight_kg", "invalid_type"}}},
      {b::payout(),
       R"({"payee_id":")" + kId + R"(","currency":"SDG","reference":"T","paid_at":"2025-02-28","earning_ids":[)" +
           deep + "," + deep + "]}",
       {{"earning_ids.0", "invalid_type"}, {"earning_ids.1", "invalid_type"}}},
  };
  // There is no trace of the input here, unlike in the other tables, because dump() recurses into
  // nested values and could exhaust the stack by itself.
  for (const Case& c : cases) {
    const Json input = Json::parse(c.text);
    // The error stops at the outermost wrong value: the whole nest is one invalid_type at
    // weight_kg, or one for each list element.
    EXPECT_EQ(check(c.body, input).errors, c.errors);
  }
}

TEST(DeliveryBodies, OrderIsNormalisedWithDefaults) {
  auto order = delivery_order();
  // An empty optional text counts as left out, so the key is missing from the result instead of
  // holding "".
  order["notes"] = "";
  order["pickup"]["address"] = "  Souq Arabi ";
  const auto result = check(b::delivery_order(), order);
  ASSERT_TRUE(result.ok()) << Json(result.errors).dump();
  EXPECT_EQ(result.value["recipient_name"], "Amna");
  // The local form loses its leading 0 and gains the country code: 0912345678 becomes
  // +249912345678.
  EXPECT_EQ(result.value["recipient_phone"], "+249912345678");
  EXPECT_EQ(result.value["content"], "package");
  EXPECT_EQ(result.value["quantity"], 1);
  EXPECT_EQ(result.value["pickup"]["address"], "Souq Arabi");
  EXPECT_FALSE(result.value.contains("notes"));
  // No default is made up for an address: the dropoff had none, so the result has none.
  EXPECT_FALSE(result.value["dropoff"].contains("address"));
}

TEST(DeliveryBodies, NestedFailuresAreNamedByPath) {
  auto order = delivery_order();
  order["pickup"]["lat"] = 7.99;
  order["dropoff"]["lng"] = 39.51;
  // A missing required field gives invalid_type, the same code as a value of the wrong type.
  order.erase("recipient_phone");
  // The value is large enough but off the step allowed for weights, so it fails as not_multiple_of
  // and not as too_small.
  order["weight_kg"] = 0.015;
  EXPECT_EQ(check(b::delivery_order(), order).errors, (FieldErrors{{"pickup.lat", "too_small"},
                                                                   {"dropoff.lng", "too_big"},
                                                                   {"recipient_phone", "invalid_type"},
                                                                   {"weight_kg", "not_multiple_of"}}));
  // An estimate takes fewer fields than an order, so the recipient's name and phone are unknown to
  // it. A pickup that is no object gives one error at pickup and none for the lat and lng inside
  // it.
  EXPECT_EQ(check(b::delivery_estimate(), with(delivery_order(), "pickup", "Khartoum")).errors,
            (FieldErrors{{"pickup", "invalid_type"},
                         {"recipient_name", "unrecognized_keys"},
                         {"recipient_phone", "unrecognized_keys"}}));
}

TEST(DeliveryBodies, DraftDataHasOnlyOptionalFields) {
  EXPECT_TRUE(check(b::delivery_draft(), {{"kind", "delivery"}, {"data", Json::object()}}).ok());
  EXPECT_TRUE(check(b::delivery_draft(), {{"kind", "delivery"}, {"data", {{"weight_kg", 3}}}}).ok());
  // Optional applies to the fields of data, not to the parts of a point: once pickup is given, it
  // needs both lat and lng. Notes belong to a full order but not to a draft.
  EXPECT_EQ(
      check(b::delivery_draft(), {{"kind", "order"}, {"data", {{"pickup", {{"lat", 10}}}, {"notes", "x"}}}}).errors,
      (FieldErrors{
          {"kind", "invalid_value"}, {"data.pickup.lng", "invalid_type"}, {"data.notes", "unrecognized_keys"}}));
}

TEST(VehicleBodies, PlateIsFoldedAndDefaultsFilled) {
  const auto result = check(b::vehicle(), with(vehicle(), "year", nullptr));
  ASSERT_TRUE(result.ok()) << Json(result.errors).dump();
  // The plate is trimmed, runs of spaces shrink to one and letters become upper case, so " kh
  // 1234 " ends as "KH 1234".
  EXPECT_EQ(result.value["plate"], "KH 1234");
  EXPECT_EQ(result.value["driver_available"], false);
  // An explicit null is kept as null, whereas a field that was left out, like owner_id, stays out
  // of the result.
  EXPECT_TRUE(result.value["year"].is_null());
  EXPECT_FALSE(result.value.contains("owner_id"));
}

TEST(VehicleBodies, PricesAreOneToThreeDistinctUnits) {
  const Json day = {{"unit", "day"}, {"price", 100}};
  const Json hour = {{"unit", "hour"}, {"price", 10}};
  const Json month = {{"unit", "month"}, {"price", 1000}};
  // Shares its unit with day but has a price of 0, so a list with both breaks the rule for the
  // list and the rule for the price.
  const Json bad_day = {{"unit", "day"}, {"price", 0}};
  struct Case {
    Json prices;
    FieldErrors errors;
  };
  // The check for distinct units still runs when an element is bad, so bad_day with day gives two
  // errors. It is not reported once the list is too long: four prices with hour twice give too_big
  // alone.
  const std::vector<Case> cases = {
      {Json::array({hour, day, month}), {}},
      {Json::array(), {{"prices", "too_small"}}},
      {Json::array({day, day}), {{"prices", "custom"}}},
      {Json::array({bad_day, day}), {{"prices", "custom"}, {"prices.0.price", "too_small"}}},
      {Json::array({hour, day, month, hour}), {{"prices", "too_big"}}},
      {Json::array({{{"unit", "week"}, {"price", 5}}}), {{"prices.0.unit", "invalid_value"}}},
      {Json::array({"day"}), {{"prices.0", "invalid_type"}}},
      {Json::object(), {{"prices", "invalid_type"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prices.dump());
    EXPECT_EQ(check(b::vehicle(), with(vehicle(), "prices", c.prices)).errors, c.errors);
  }
}

TEST(VehicleBodies, ApprovalDriverPricesPerUnit) {
  // A missing driver_prices is filled with an empty object, so code reading the result can count
  // on the key.
  EXPECT_EQ(check(b::vehicle_approval(), Json::object()).value, (Json{{"driver_prices", Json::object()}}));
  // A driver price may be 0, unlike the price of the vehicle itself, which is refused as too_small
  // at 0.
  EXPECT_TRUE(check(b::vehicle_approval(), {{"driver_prices", {{"day", 0}, {"month", 0.5}}}}).ok());
  EXPECT_EQ(check(b::vehicle_approval(), {{"driver_prices", {{"week", 1}, {"hour", 0.001}}}}).errors,
            (FieldErrors{{"driver_prices.week", "unrecognized_keys"}, {"driver_prices.hour", "not_multiple_of"}}));
}

TEST(VehicleBodies, BookingNeedsAStartAndAWholeDuration) {
  // The body accepts a day booking with a time of day. Refusing that combination is left to
  // interval_of, which looks at the unit and the start together.
  const Json booking = {{"vehicle_id", kId}, {"unit", "day"}, {"start_at", "2025-03-01T09:30"}, {"duration", 3}};
  const auto result = check(b::booking(), booking);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value["with_driver"], false);
  // Half a day is a wrong type, not a number that is too small, because durations are whole
  // numbers.
  EXPECT_EQ(check(b::booking(), with(booking, "duration", 0.5)).errors, (FieldErrors{{"duration", "invalid_type"}}));
  // Date and time must be joined by a T; a space in its place is refused.
  EXPECT_EQ(check(b::booking(), with(booking, "start_at", "2025-03-01 09:30")).errors,
            (FieldErrors{{"start_at", "invalid_format"}}));
}

TEST(FleetBodies, RequestCountsUpToTwoHundredAndKeepsDatesUncompared) {
  // The end date lies before the start date and the request still passes, so code that uses these
  // dates cannot rely on their order.
  const Json request = {{"vehicle_type", "pickup"}, {"vehicle_count", 200},     {"start_date", "2025-05-10"},
                        {"end_date", "2025-05-01"}, {"location", "Port Sudan"}, {"with_driver", true},
                        {"requirements", ""}};
  EXPECT_TRUE(check(b::fleet_request(), request).ok());
  EXPECT_EQ(check(b::fleet_request(), with(request, "vehicle_count", 201)).errors,
            (FieldErrors{{"vehicle_count", "too_big"}}));
  EXPECT_EQ(check(b::fleet_request(), with(request, "vehicle_count", 1.5)).errors,
            (FieldErrors{{"vehicle_count", "invalid_type"}}));
  auto no_driver_choice = request;
  no_driver_choice.erase("with_driver");
  // Unlike in a booking, where with_driver defaults to false, a fleet request has to state the
  // choice.
  EXPECT_EQ(check(b::fleet_request(), no_driver_choice).errors, (FieldErrors{{"with_driver", "invalid_type"}}));
}

TEST(FleetBodies, OfferListsEachVehicleOnce) {
  const Json match = {{"vehicle_id", kId}, {"unit", "month"}, {"price", 900}};
  EXPECT_TRUE(check(b::fleet_offer(), {{"currency", "USD"}, {"matches", {match}}}).ok());
  // Offers are distinct by vehicle alone: the second match has another unit and still counts as a
  // repeat. The hour unit, allowed for a vehicle's own prices, is refused here. All three errors
  // come back together.
  EXPECT_EQ(check(b::fleet_offer(), {{"currency", "EUR"}, {"matches", {match, with(match, "unit", "hour")}}}).errors,
            (FieldErrors{{"currency", "invalid_value"}, {"matches", "custom"}, {"matches.1.unit", "invalid_value"}}));
}

TEST(ProcurementBodies, QuoteRequestItemsAreCheckedOneByOne) {
  // The second item's name is a single space, which is empty after trimming and therefore
  // too_small. Its errors carry index 1, and the good first item adds none.
  const Json items = {{{"name", " Rice "}, {"quantity", 12.5}}, {{"name", " "}, {"quantity", 0}, {"unit", "kg"}}};
  const Json request = {{"items", items}, {"delivery_city_id", kId}};
  EXPECT_EQ(check(b::quote_request(), request).errors,
            (FieldErrors{{"items.1.name", "too_small"}, {"items.1.quantity", "too_small"}}));
  Json fixed = request;
  // Replaces the whole second item, so its kg unit goes too. The large quantity shows that ten
  // million is still accepted.
  fixed["items"][1] = {{"name", "Oil"}, {"quantity", 10'000'000}};
  const auto result = check(b::quote_request(), fixed);
  ASSERT_TRUE(result.ok());
  // The name is trimmed and the missing unit is filled with "unit".
  EXPECT_EQ(result.value["items"][0], (Json{{"name", "Rice"}, {"quantity", 12.5}, {"unit", "unit"}}));
}

TEST(ProcurementBodies, SupplierQuoteListsEachItemOnce) {
  const Json line = {{"item_id", kId}, {"unit_price", 10}};
  // Both lines carry the same item_id, which is one error on the list as a whole. The same pair
  // passes below once the second line names kId2.
  EXPECT_EQ(check(b::supplier_quote(), {{"currency", "SDG"}, {"lines", {line, line}}}).errors,
            (FieldErrors{{"lines", "custom"}}));
  EXPECT_TRUE(check(b::supplier_quote(), {{"currency", "SDG"}, {"lines", {line, with(line, "item_id", kId2)}}}).ok());
}

TEST(PaymentBodies, PayoutEarningsAreDistinctPositiveWholeNumbers) {
  const Json payout = {{"payee_id", kId},
                       {"currency", "SDG"},
                       {"earning_ids", {1, 2, 3}},
                       {"reference", " TRX-1 "},
                       {"paid_at", "2025-02-28"}};
  const auto result = check(b::payout(), payout);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value["reference"], "TRX-1");
  struct Case {
    Json ids;
    FieldErrors errors;
  };
  // Whole means whole in value, not in notation: 1.0 is accepted as an id and equals 1, so [1,
  // 1.0, 0] has a repeat as well as a 0 that is too small. A fraction such as 1.5 has the wrong
  // type.
  const std::vector<Case> cases = {
      {{1, 2, 2}, {{"earning_ids", "custom"}}},
      {{1, 1.0, 0}, {{"earning_ids", "custom"}, {"earning_ids.2", "too_small"}}},
      {{1.5}, {{"earning_ids.0", "invalid_type"}}},
      {Json::array(), {{"earning_ids", "too_small"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ids.dump());
    EXPECT_EQ(check(b::payout(), with(payout, "earning_ids", c.ids)).errors, c.errors);
  }
}

TEST(AccountBodies, StaffCreatedOrganizationsNeedTheirName) {
  const Json user = {{"role", "organization"},
                     {"name", "Huda"},
                     {"phone", "912345678"},
                     {"password", "long enough"},
                     {"email", "huda@org.sd"}};
  struct Case {
    Json body;
    FieldErrors errors;
  };
  // The name is needed only when the role is organization. Missing, empty and blank names all give
  // required instead of too_small, and 161 characters are too many. With an invalid role, the role
  // is the one error and no name is asked for.
  const std::vector<Case> cases = {
      {user, {{"organization_name", "required"}}},
      {with(user, "organization_name", ""), {{"organization_name", "required"}}},
      {with(user, "organization_name", "   "), {{"organization_name", "required"}}},
      {with(user, "organization_name", std::string(161, 'x')), {{"organization_name", "too_big"}}},
      {with(user, "organization_name", "Nile Aid"), {}},
      {with(user, "role", "employee"), {}},
      {with(user, "role", "driver"), {{"role", "invalid_value"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    EXPECT_EQ(check(b::user_create(), c.body).errors, c.errors);
  }
}

TEST(AccountBodies, SignInAndProfile) {
  // The password is three spaces and must come through untouched, while the email is trimmed and
  // put in lower case. Trimming passwords would change what the user typed.
  const Json login = {{"email", " Admin@Dunvelo.SD "}, {"password", "   "}};
  const auto result = check(b::login(), login);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value, (Json{{"email", "admin@dunvelo.sd"}, {"password", "   "}}));
  // An empty code is not treated as left out: once the key is sent, it must hold a proper code or
  // it fails as wrong.
  EXPECT_EQ(check(b::login(), with(login, "code", "")).errors, (FieldErrors{{"code", "wrong"}}));
  EXPECT_EQ(check(b::login(), with(login, "password", "")).errors, (FieldErrors{{"password", "too_small"}}));

  EXPECT_TRUE(check(b::profile(), Json::object()).ok());
  // An empty email passes here but an empty phone does not, so the two cannot be cleared in the
  // same way.
  EXPECT_EQ(check(b::profile(), {{"name", "Ali"}, {"phone", ""}, {"email", ""}, {"locale", "fr"}}).errors,
            (FieldErrors{{"phone", "phone"}, {"locale", "invalid_value"}}));
  // An empty token passes this check, so the code that looks the token up has to deal with it.
  EXPECT_TRUE(check(b::email_verify(), {{"token", ""}}).ok());
  EXPECT_EQ(check(b::two_step_disable(), {{"password", "x"}, {"code", "12 345"}}).errors,
            (FieldErrors{{"code", "wrong"}}));
}

TEST(AccountBodies, RegistrationFormsCarryTexts) {
  EXPECT_EQ(b::registration("company"), nullptr);
  // Stops the test on null, because the result is dereferenced below. An unknown kind gives a null
  // pointer, as "company" does above, and callers must test for it.
  ASSERT_NE(b::registration("supplier"), nullptr);
  const Json supplier = {{"name", "Omer"},
                         {"phone", "0123456789"},
                         {"password", "password1"},
                         {"email", "omer@x.sd"},
                         {"company_name", "Omer Co"},
                         {"category", "it_services"},
                         {"state_id", kId},
                         {"city_id", kId},
                         {"address", ""},
                         {"years", ""}};
  const auto result = check(*b::registration("supplier"), supplier);
  ASSERT_TRUE(result.ok()) << Json(result.errors).dump();
  EXPECT_FALSE(result.value.contains("years"));
  EXPECT_FALSE(result.value.contains("address"));
  // Text made of digits becomes a number, so "12" is stored as 12, while "twelve" fails as a wrong
  // type.
  EXPECT_EQ(check(*b::registration("supplier"), with(supplier, "years", "12")).value["years"], 12);
  EXPECT_EQ(check(*b::registration("supplier"), with(supplier, "years", "twelve")).errors,
            (FieldErrors{{"years", "invalid_type"}}));

  const Json organization = {{"name", "Sami"},
                             {"phone", "0912345678"},
                             {"password", "password1"},
                             {"email", "sami@x.sd"},
                             {"organization_name", "Sami Trading"}};
  // The type was not sent, so the default is filled in.
  EXPECT_EQ(check(*b::registration("organization"), organization).value["organization_type"], "organization");
  // The same body fails for this kind on organization_name alone, so the other four fields are
  // common to both forms.
  EXPECT_EQ(check(*b::registration("vehicle-partner"), organization).errors,
            (FieldErrors{{"organization_name", "unrecognized_keys"}}));
}

TEST(Bodies, NamesAndTitlesAreOneLineNotesAreNot) {
  const Json user = {{"role", "organization"},    {"name", "Huda"},         {"phone", "912345678"},
                     {"password", "long enough"}, {"email", "huda@org.sd"}, {"organization_name", "Nile Aid"}};
  struct Case {
    const Body& body;
    Json value;
    FieldErrors errors;
  };
  // Tabs, line breaks and the escape character are refused inside a name, but punctuation such as
  // ; and = is allowed. Trimming comes before this check: "Amna\r" loses its last character and
  // passes, while "Am\rna" keeps the break and fails. Notes may span several lines.
  const std::vector<Case> cases = {
      {b::user_create(), with(user, "name", "Omer\t=3+4"), {{"name", "invalid_chars"}}},
      {b::user_create(), with(user, "organization_name", "Nile\nAid"), {{"organization_name", "invalid_chars"}}},
      {b::user_create(), with(user, "name", "Ali;=1+2;x"), {}},
      {b::profile(), {{"name", "Ali\x1B"}}, {{"name", "invalid_chars"}}},
      {b::delivery_order(), with(delivery_order(), "recipient_name", "Amna\r"), {}},
      {b::delivery_order(), with(delivery_order(), "recipient_name", "Am\rna"), {{"recipient_name", "invalid_chars"}}},
      {b::delivery_order(), with(delivery_order(), "notes", "first line\nsecond line"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(check(c.body, c.value).errors, c.errors);
  }
}

TEST(SettingsBodies, EveryGeneralSettingIsOptional) {
  EXPECT_TRUE(check(b::settings(), Json::object()).ok());
  // A null is accepted for a setting just as a missing key is.
  EXPECT_TRUE(check(b::settings(), {{"commission_delivery", nullptr}}).ok());
  EXPECT_EQ(check(b::settings(), {{"idle_minutes", 0}, {"min_ios", "17.1"}}).errors,
            (FieldErrors{{"idle_minutes", "too_small"}, {"min_ios", "invalid_format"}}));
  // The rates differ from the general settings: base_fee may be null, but a key that is left out,
  // here max_weight_kg, is an error.
  EXPECT_EQ(check(b::delivery_rates(), {{"base_fee", nullptr}, {"per_km", 5}, {"per_kg", 1}}).errors,
            (FieldErrors{{"max_weight_kg", "invalid_type"}}));
  const auto bank = check(
      b::bank_account(),
      {{"bank_name", "Bank of Khartoum"}, {"account_name", "Dunvelo"}, {"account_number", "123"}, {"currency", "SDG"}});
  ASSERT_TRUE(bank.ok());
  // An account sent without the flag is active.
  EXPECT_EQ(bank.value["active"], true);
}

TEST(ContentBodies, ListsDefaultsAndNullablePhotos) {
  const Json contacts = {{"phones", {" 0912345678 ", "+249 1"}},
                         {"email", ""},
                         {"address_ar", ""},
                         {"address_en", ""},
                         {"hours_ar", ""},
                         {"hours_en", ""}};
  const auto result = check(b::contact_details(), contacts);
  ASSERT_TRUE(result.ok());
  // These phones are trimmed but not rewritten to the +249 form, and "+249 1" passes, so they are
  // treated as display text and not as numbers to match.
  EXPECT_EQ(result.value["phones"], (Json{"0912345678", "+249 1"}));
  // Seven entries are too many; the error is on the list and not on its last entry.
  EXPECT_EQ(check(b::contact_details(), with(contacts, "phones", {"1", "2", "3", "4", "5", "6", "7"})).errors,
            (FieldErrors{{"phones", "too_big"}}));
  // A blank entry is not dropped from the list. It is empty after trimming and fails under its own
  // index.
  EXPECT_EQ(check(b::contact_details(), with(contacts, "phones", {"1", " "})).errors,
            (FieldErrors{{"phones.1", "too_small"}}));

  const Json member = {{"name_ar", "x"},  {"name_en", "x"},     {"title_ar", "x"},
                       {"title_en", "x"}, {"published", false}, {"photo_file_id", nullptr}};
  const auto team = check(b::team_member(), member);
  ASSERT_TRUE(team.ok());
  // A member sent without a sort gets 0, while the null photo stays in the result as null.
  EXPECT_EQ(team.value["sort"], 0);
  EXPECT_TRUE(team.value["photo_file_id"].is_null());
}

TEST(ActionBodies, ReasonsAmountsAndStatusMoves) {
  struct Case {
    const Body& body;
    Json input;
    FieldErrors errors;
    // Compared only when the check succeeds, so the failing cases hold nullptr as a filler.
    Json value;
  };
  // An empty reason is dropped where the reason is optional, but a blank one is too_small where it
  // is required. Amounts may arrive as text: "1500.50" becomes 1500.5, while "1,500" with its
  // comma is refused. Status bodies accept a fixed set of moves, so a rental cannot be set to
  // cancelled through this one.
  const std::vector<Case> cases = {
      {b::empty(), Json::object(), {}, Json::object()},
      {b::empty(), {{"reason", ""}}, {{"reason", "unrecognized_keys"}}, nullptr},
      {b::optional_reason(), {{"reason", ""}}, {}, Json::object()},
      {b::optional_reason(), {{"reason", " late "}}, {}, {{"reason", "late"}}},
      {b::reason(), {{"reason", "  "}}, {{"reason", "too_small"}}, nullptr},
      {b::reason(), {{"reason", std::string(501, 'x')}}, {{"reason", "too_big"}}, nullptr},
      {b::solution_accept(), {{"amount", "1500.50"}}, {}, {{"amount", 1500.5}}},
      {b::solution_accept(), {{"amount", 1500}}, {}, {{"amount", 1500}}},
      {b::fleet_approve(), {{"total", "1,500"}}, {{"total", "invalid_type"}}, nullptr},
      {b::rental_status(), {{"to", "cancelled"}}, {{"to", "invalid_value"}}, nullptr},
      {b::solution_status(), {{"to", "in_progress"}}, {}, {{"to", "in_progress"}}},
      {b::quote_send(), {{"supplier_ids", {kId, kId}}}, {{"supplier_ids", "custom"}}, nullptr},
      {b::payment_refund(), {{"amount", 0.001}, {"reason", "x"}}, {{"amount", "not_multiple_of"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.dump());
    const auto result = check(c.body, c.input);
    EXPECT_EQ(result.errors, c.errors);
    if (result.ok()) {
      EXPECT_EQ(result.value, c.value);
    }
  }
}

}  // namespace
}  // namespace dv::rules
