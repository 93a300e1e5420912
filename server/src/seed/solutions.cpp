// Demo solutions: one in every status for org@ and company@, each with the
// history of its way there, the offers, charges and receipts, and the quote
// requests and shipments staff made for them.
#include <string>
#include <string_view>
#include <vector>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "delivery/pricing.hpp"
#include "files/store.hpp"
#include "money/charges.hpp"
#include "seed/picture.hpp"
#include "seed/seed.hpp"

namespace dv::seed {
namespace {

using Json = nlohmann::json;
// Seeds eight solutions, one per status, and rebuilds how each got there. solutions() inserts the
// solution, walks the steps from path_to() a day apart, and at the accepted step creates the
// charge and its receipt. After the walk it adds the quote requests and shipments through
// add_quote_request() and add_shipment(), the shipments timed from the day work began. The admin
// and employee accounts must exist, and suppliers and the demo driver are looked up by e-mail, so
// their seeds have to run first.
constexpr std::int64_t hour = 60 * 60;
constexpr std::int64_t day = 24 * hour;

constexpr const char* org = "org@dunvelo.test";
constexpr const char* company = "company@dunvelo.test";

// An empty string means no such account. solutions() checks this for staff and clients; suppliers
// and the driver are used as found.
std::string id_of(db::Connection& db, std::string_view email) {
  auto row = db.query("SELECT id FROM users WHERE email = ?", email);
  return row.step() ? row.text(0) : std::string();
}

// Empty when the city is not seeded, in which case solutions() leaves out the whole solution.
std::string city_id(db::Connection& db, std::string_view name_en) {
  auto row = db.query("SELECT id FROM cities WHERE name_en = ?", name_en);
  return row.step() ? row.text(0) : std::string();
}

// Describes a request with one item and two suppliers. Only the first supplier has a price, and
// the request's status alone decides what becomes of both.
struct QuoteSeed {
  const char* status;  // of the request: open or awarded
  const char* item;
  std::int64_t quantity;  // hundredths
  const char* unit;
  // Suppliers asked: the first has quoted (and won when awarded), a second
  // was asked and has not answered or lost.
  const char* supplier;
  std::int64_t unit_price;  // cents
  const char* other_supplier;
};

// A delivered shipment must have `by_demo_driver` set, because add_shipment() then uses the driver
// as the actor of the delivery steps and the owner of the proof picture.
struct ShipmentSeed {
  const char* status;  // delivered or available
  const char* category;
  double from_lat, from_lng, to_lat, to_lng;
  const char* from_address;
  const char* to_address;
  double weight_kg;
  const char* content;
  const char* recipient;
  const char* recipient_phone;
  bool by_demo_driver;
};

// `days_ago` must leave room for the history, which takes a day per step after the first: a
// completed solution needs at least 6 days, or its last steps fall in the future. A status from
// accepted on also needs an offer, since the charge takes its amount from it.
struct SolutionSeed {
  const char* status;
  const char* client;
  const char* city;
  const char* description;
  int days_ago;
  bool attachment = false;
  std::int64_t offer_cents = 0;  // 0: no offer
  const char* currency = "SDG";
  const char* note = nullptr;
  std::vector<QuoteSeed> quotes = {};
  std::vector<ShipmentSeed> shipments = {};
};

// Every status's way from `submitted`.
std::vector<std::string_view> path_to(std::string_view status) {
  // The order matters, since a status's path is this list cut off after it.
  static const std::vector<std::string_view> main = {"submitted",         "pricing",     "offered",  "accepted",
                                                     "payment_confirmed", "in_progress", "completed"};
  // Declining branches off after the offer, so it cannot be cut from the main list.
  if (status == "declined") return {"submitted", "pricing", "offered", "declined"};
  std::vector<std::string_view> path;
  for (auto step : main) {
    path.push_back(step);
    // The status itself is kept as the last step: pricing gives submitted, pricing. A status that
    // is not in the list would give all seven steps.
    if (step == status) break;
  }
  return path;
}

// The shipments are defined above the solutions because the table copies them while it is being
// built, and constants in one file are set up from top to bottom.
const ShipmentSeed cement_delivered{"delivered",
                                    "car",
                                    15.6031,
                                    32.5262,
                                    14.4012,
                                    33.5199,
                                    "الخرطوم، شارع المك نمر قرب برج الفاتح",
                                    "ود مدني، السوق الكبير",
                                    180,
                                    "carton",
                                    "مستودع الأمل في ود مدني",
                                    "+249912000201",
                                    true};
// Still waiting for a driver, so its history stops at available and no proof is stored.
const ShipmentSeed cement_waiting{"available",
                                  "truck",
                                  15.6400,
                                  32.5350,
                                  14.4012,
                                  33.5199,
                                  "الخرطوم بحري، المنطقة الصناعية",
                                  "ود مدني، السوق الكبير",
                                  4200,
                                  "package",
                                  "مستودع الأمل في ود مدني",
                                  "+249912000201",
                                  false};
const ShipmentSeed clinic_delivered{"delivered",
                                    "car",
                                    15.5967,
                                    32.5301,
                                    15.4510,
                                    36.4000,
                                    "الخرطوم، السوق العربي",
                                    "Kassala, Souq Al Shaabi",
                                    95,
                                    "carton",
                                    "Kassala Clinic",
                                    "+249912000202",
                                    true};

// Entries that stop before the offer keep the amount at 0, which is stored as no offer. Later
// fields can be left out only from the end, so an entry with quotes but no note has to spell out
// the fields between.
const std::vector<SolutionSeed> solutions_seed = {
    {"submitted", org, "Wad Madani",
     "نحتاج 300 سلة غذائية (أرز وسكر وزيت وعدس) تصل إلى مراكز الإيواء في ود مدني.\nالتسليم على دفعتين.", 2, true},
    {"pricing",
     company,
     "Port Sudan",
     "Fit-out of a site office in Port Sudan: 40 desks, 40 chairs and network cabling, delivered and installed.",
     4,
     false,
     0,
     "SDG",
     nullptr,
     {{"open", "Network cable", 2'000, "carton", "it.supplier@dunvelo.test", 4'500'000, "supplier@dunvelo.test"}}},
    {"offered",
     org,
     "Kassala",
     "لقاحات بيطرية ومكملات معادن لقطعان الرعاة حول كسلا، مع نقل مبرد.",
     6,
     false,
     245'000'000,
     "SDG",
     "يشمل السعر النقل المبرد والتأمين.",
     {{"awarded", "لقاح الحمى القلاعية", 2'000, "carton", "vet.supplier@dunvelo.test", 4'400'000,
       "food.supplier@dunvelo.test"}}},
    {"accepted", company, "Atbara", "Ten laptops and a printer for our Atbara branch, set up and delivered.", 8, false,
     320'000, "USD", "Includes set-up at the branch."},
    {"declined", org, "Khartoum Bahri", "مستلزمات طبية لعيادة متنقلة في بحري.", 12, false, 98'000'000, "SDG",
     "السعر صالح لأسبوعين."},
    {"payment_confirmed", company, "Omdurman", "Cement and rebar for a warehouse floor in Omdurman.", 15, false,
     1'200'000, "USD"},
    {"in_progress",
     org,
     "Wad Madani",
     "أسمنت ومواد بناء لإعادة تأهيل مدرسة في ود مدني، تُنقل على دفعتين.",
     20,
     false,
     310'000'000,
     "SDG",
     nullptr,
     {{"awarded", "أسمنت بورتلاندي", 4'000, "package", "cement.supplier@dunvelo.test", 2'150'000,
       "supplier@dunvelo.test"}},
     {cement_delivered, cement_waiting}},
    {"completed",
     company,
     "Kassala",
     "Medical gloves and blood-pressure monitors for a clinic in Kassala.",
     30,
     false,
     450'000,
     "USD",
     nullptr,
     {},
     {clinic_delivered}},
};

// Writes the request, its item, and then one quote per supplier. Times follow from `at`: both are
// invited an hour later, and the first answers four hours after that.
void add_quote_request(db::Connection& db, const std::string& solution_id, const std::string& city,
                       const QuoteSeed& seed, const std::string& staff_id, std::int64_t at) {
  // Taken from the database, not from a counter here, because procurement() has already put
  // requests of its own in this table.
  const std::int64_t number = db::next_number(db, "quote_requests", 1001);
  const std::string id = db::new_id();
  db.run(
      "INSERT INTO quote_requests (id, number, status, solution_id, delivery_city_id, created_by, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      id, number, std::string(seed.status), solution_id, city, staff_id, at, at);
  const std::string item_id = db::new_id();
  db.run("INSERT INTO quote_items (id, request_id, position, name, quantity, unit) VALUES (?, ?, 1, ?, ?, ?)", item_id,
         id, std::string(seed.item), seed.quantity, std::string(seed.unit));
  const bool awarded = std::string_view(seed.status) == "awarded";
  const std::string quote_id = db::new_id();
  // The quantity is in hundredths: the line is the unit price times it, to the cent.
  const std::int64_t line = seed.unit_price * seed.quantity / 100;
  // With one item, the line is also the quote's total.
  db.run(
      "INSERT INTO supplier_quotes (id, request_id, supplier_id, status, currency, total, invited_at, quoted_at) "
      "VALUES (?, ?, ?, ?, 'SDG', ?, ?, ?)",
      quote_id, id, id_of(db, seed.supplier), awarded ? "awarded" : "quoted", line, at + hour, at + 5 * hour);
  db.run("INSERT INTO supplier_quote_lines (quote_id, item_id, unit_price, line_total) VALUES (?, ?, ?, ?)", quote_id,
         item_id, seed.unit_price, line);
  // The second supplier never gets a price, total or answer time, even in an awarded request,
  // where it is marked as not chosen.
  db.run("INSERT INTO supplier_quotes (id, request_id, supplier_id, status, invited_at) VALUES (?, ?, ?, ?, ?)",
         db::new_id(), id, id_of(db, seed.other_supplier), awarded ? "not_awarded" : "invited", at + hour);
}

// `at` is a copy that the history loop moves on, so anything that needs the creation time has to
// use it before that loop.
void add_shipment(db::Connection& db, const Demo& demo, const std::string& solution_id, const std::string& client_id,
                  const ShipmentSeed& seed, const std::string& staff_id, std::int64_t at) {
  const Json body = {{"pickup", {{"lat", seed.from_lat}, {"lng", seed.from_lng}}},
                     {"dropoff", {{"lat", seed.to_lat}, {"lng", seed.to_lng}}},
                     {"weight_kg", seed.weight_kg},
                     {"category", seed.category}};
  // The price is worked out only for its distance; the fee in it is not used.
  const auto price = delivery::price_of(db, body);
  const std::int64_t number = db::next_number(db, "delivery_orders", 1001);
  const bool delivered = std::string_view(seed.status) == "delivered";
  // The driver goes into the order only if it is delivered, and a lookup that finds nobody gives
  // an empty id, not a missing one.
  const std::optional<std::string> driver_id =
      seed.by_demo_driver ? std::optional(id_of(db, "driver@dunvelo.test")) : std::nullopt;
  const std::string id = db::new_id();
  // No fee and no charge: the solution's charge pays for it.
  db.run(
      "INSERT INTO delivery_orders (id, number, organization_id, driver_id, status, category, weight_kg, content, "
      "quantity, pickup_lat, pickup_lng, pickup_address, dropoff_lat, dropoff_lng, dropoff_address, "
      "recipient_name, recipient_phone, distance_km, solution_id, created_by, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, number, client_id, delivered ? driver_id : std::nullopt, std::string(seed.status), std::string(seed.category),
      seed.weight_kg, std::string(seed.content), seed.from_lat, seed.from_lng, std::string(seed.from_address),
      seed.to_lat, seed.to_lng, std::string(seed.to_address), std::string(seed.recipient),
      std::string(seed.recipient_phone), price.distance_km, solution_id, staff_id, at);
  // Staff put the order up and the driver takes the remaining steps, so each step is paired with
  // whoever did it.
  std::vector<std::pair<std::string_view, std::string>> steps = {{"available", staff_id}};
  if (delivered)
    for (std::string_view step : {"taken", "processing", "shipped", "delivered"}) steps.emplace_back(step, *driver_id);
  for (const auto& [status, actor] : steps) {
    db.run("INSERT INTO delivery_history (order_id, at, status, actor_id) VALUES (?, ?, ?, ?)", id, at,
           std::string(status), actor);
    // Four hours per step puts delivery 16 hours after the order was made: taken at 4, processing
    // at 8, shipped at 12.
    at += 4 * hour;
  }
  if (delivered) {
    // Stored under the driver's id, as the driver's own upload, and linked once the order row
    // exists.
    const auto proof =
        files::store_file(db, demo.data_dir, *driver_id, "delivery_proof", "image/png", picture(120, 160, 90));
    db.run("UPDATE delivery_orders SET proof_file_id = ? WHERE id = ?", proof.id, id);
  }
}

}  // namespace

// The employee does the staff work on the solutions; the admin is only required to be there.
void solutions(db::Connection& db, const Demo& demo) {
  const std::string admin_id = id_of(db, "admin@dunvelo.test");
  const std::string employee_id = id_of(db, "employee@dunvelo.test");
  if (admin_id.empty() || employee_id.empty()) return;
  demo.out << "Demo solutions (number: status, client):\n";
  const std::int64_t now = auth::unix_now();
  std::int64_t number = 5000;
  for (const SolutionSeed& seed : solutions_seed) {
    const std::string client_id = id_of(db, seed.client);
    const std::string city = city_id(db, seed.city);
    // Checked before the number goes up, so a skipped solution leaves no gap after 5001.
    if (client_id.empty() || city.empty()) continue;
    ++number;
    const std::string id = db::new_id();
    const std::int64_t created = now - seed.days_ago * day;
    std::optional<std::string> attachment;
    if (seed.attachment)
      attachment =
          files::store_file(db, demo.data_dir, client_id, "attachment", "image/png", picture(230, 200, 140)).id;
    // Needed a month after it was asked for.
    auto needed = db.query("SELECT date(?, 'unixepoch', '+2 hours', '+30 days')", created);
    needed.step();
    // Without an offer the currency is null as well as the amount, so the default SDG in the table
    // is not taken for a real choice.
    const std::optional<std::string> offer_currency =
        seed.offer_cents ? std::optional<std::string>(seed.currency) : std::nullopt;
    db.run(
        "INSERT INTO solutions (id, number, organization_id, status, description, destination_city_id, needed_by, "
        "attachment_file_id, offer_amount, currency, offer_note, created_by, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, number, client_id, std::string(seed.status), std::string(seed.description), city, needed.text(0),
        attachment, seed.offer_cents ? std::optional(seed.offer_cents) : std::nullopt, offer_currency,
        seed.note ? std::optional<std::string>(seed.note) : std::nullopt, client_id, created, created);

    // History a day apart; the client's own answers are the client's.
    std::int64_t at = created;
    // Falls back to the creation time for a solution whose work has not begun.
    std::int64_t work_started = created;
    for (std::string_view step : path_to(seed.status)) {
      // Submitting, accepting and declining are the client's steps; the employee is the actor of
      // the others.
      const bool clients = step == "submitted" || step == "accepted" || step == "declined";
      db.run("INSERT INTO solution_history (solution_id, at, status, actor_id) VALUES (?, ?, ?, ?)", id, at,
             std::string(step), clients ? client_id : employee_id);
      // The charge arises from the acceptance, so solutions that are still earlier on the way, or
      // were declined, owe nothing.
      if (step == "accepted") {
        money::NewCharge charge;
        charge.kind = money::solution;
        charge.subject_id = id;
        charge.subject_number = std::to_string(number);
        charge.payer_id = client_id;
        charge.amount_cents = seed.offer_cents;
        charge.currency = seed.currency;
        const std::string charge_id = money::create_charge(db, charge);
        money::SeedReceipt receipt;
        receipt.charge_id = charge_id;
        // Two hours after acceptance, and so well before the payment_confirmed step, which follows
        // a day after it.
        receipt.at = at + 2 * hour;
        receipt.note = "Bank transfer for solution #" + std::to_string(number);
        // While the solution is only accepted, the receipt keeps its default status and names no
        // staff, since nobody has checked it yet. Any later status means the payment was
        // confirmed.
        if (std::string_view(seed.status) != "accepted") {
          receipt.status = "confirmed";
          receipt.staff_id = employee_id;
          // Built from the solution number, so no two receipts share a reference: solution 5006
          // gives 27000000 + 15018, so FT27015018.
          receipt.reference = "FT" + std::to_string(27000000 + number * 3);
        }
        money::seed_receipt(db, demo.data_dir, receipt);
      }
      // Noted before `at` moves on, so it is the time of the step itself, five days after the
      // solution was submitted.
      if (step == "in_progress") work_started = at;
      at += day;
    }
    // Suppliers are asked six hours after submission and the first answers at eleven, in good time
    // for the offer two days in.
    for (const QuoteSeed& quote : seed.quotes) add_quote_request(db, id, city, quote, employee_id, created + 6 * hour);
    // Shipments start two hours after work does, so a delivery ends 18 hours in, six hours before
    // a completed solution's last step.
    for (const ShipmentSeed& shipment : seed.shipments)
      add_shipment(db, demo, id, client_id, shipment, employee_id, work_started + 2 * hour);
    demo.out << "  #" << number << ": " << seed.status << ", " << seed.client << "\n";
  }
}

}  // namespace dv::seed
