// Demo procurement: a supplier in every category across several cities,
// each with a catalogue of products with generated pictures, and quote
// requests in every status, one of them answered in both currencies with
// two equal totals.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/secrets.hpp"
#include "auth/users.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "procurement/quote_lines.hpp"
#include "procurement/suppliers.hpp"
#include "seed/picture.hpp"
#include "seed/seed.hpp"

namespace dv::seed {
namespace {

// Turns two constant tables into supplier profiles with catalogues and into quote requests with
// items, invitations and priced answers. The tables name accounts by e-mail and cities by English
// name, and the ids are looked up as the rows are written. procurement() first finds the admin
// account, which stands in for staff in both halves, then seeds suppliers before requests, because
// the quotes look the suppliers up by e-mail. A supplier or request whose city is not found is
// left out. Dates count back from the time of seeding, so the demo looks recent whenever it is
// run.
constexpr std::int64_t day = 24 * 60 * 60;

// The colour is the only input to the product's generated picture, so products with close colours
// look alike in the catalogue.
struct ProductSeed {
  const char* name;
  const char* unit;
  const char* description;  // or nullptr
  std::array<unsigned char, 3> colour;
};

// Name and phone are used only when the account has to be created. The demo sign-in leaves them
// blank: its own hash is the one that is shared, so if that account is missing there is no hash
// and its row is skipped, not created with blanks. The array fixes two products per supplier.
struct SupplierSeed {
  const char* email;
  const char* name;  // the contact person
  const char* phone;
  const char* company;
  const char* category;
  const char* city;  // English name of a seeded city
  const char* catalog_description;
  std::array<ProductSeed, 2> products;
};

// supplier@dunvelo.test is the demo sign-in; the others share its password.
const SupplierSeed suppliers_seed[] = {
    {"supplier@dunvelo.test",
     "",
     "",
     "Khartoum Supplies Ltd",
     "building_materials_equipment",
     "Khartoum",
     "Cement, steel and tools delivered across Khartoum.",
     {{{"Portland cement 50 kg", "package", "Ordinary Portland cement, bagged.", {160, 160, 160}},
       {"Steel rebar 12 mm", "bundle", nullptr, {90, 70, 60}}}}},
    {"food.supplier@dunvelo.test",
     "منى الطاهر",
     "+249912345620",
     "شركة النيل للمواد الغذائية",
     "food_supplies",
     "Omdurman",
     "أرز وسكر وزيوت بالجملة.",
     {{{"أرز", "kg", "أرز طويل الحبة.", {245, 240, 220}}, {"سكر أبيض", "package", nullptr, {250, 250, 250}}}}},
    {"agri.supplier@dunvelo.test",
     "Hassan Ali",
     "+249912345621",
     "Gezira Agri Inputs",
     "agricultural_inputs_equipment",
     "Wad Madani",
     "Seeds, fertiliser and irrigation pumps.",
     {{{"Urea fertiliser", "package", nullptr, {230, 230, 200}},
       {"Water pump 3 inch", "unit", nullptr, {40, 90, 160}}}}},
    {"vet.supplier@dunvelo.test",
     "سلمى يوسف",
     "+249912345622",
     "صيدلية كسلا البيطرية",
     "veterinary_pharmacy",
     "Kassala",
     "أدوية ولقاحات للماشية.",
     {{{"لقاح الحمى القلاعية", "carton", nullptr, {200, 60, 60}}, {"مكمل معادن", "kg", nullptr, {180, 150, 90}}}}},
    {"fish.supplier@dunvelo.test",
     "Omer Suleiman",
     "+249912345623",
     "Red Sea Fishing Gear",
     "fishing_equipment",
     "Port Sudan",
     "Nets, lines and cool boxes for fishers.",
     {{{"Gill net 100 m", "unit", nullptr, {30, 110, 130}},
       {"Cool box 60 l", "unit", "Keeps a catch cold a day.", {240, 240, 255}}}}},
    {"medical.supplier@dunvelo.test",
     "د. أمل حسن",
     "+249912345624",
     "المعدات الطبية الحديثة",
     "pharmacy_medical_equipment",
     "Khartoum Bahri",
     "أجهزة ومستلزمات طبية للمستشفيات.",
     {{{"قفازات طبية", "carton", nullptr, {120, 180, 240}}, {"جهاز قياس الضغط", "unit", nullptr, {70, 70, 80}}}}},
    {"therapy.supplier@dunvelo.test",
     "Nadia Ibrahim",
     "+249912345625",
     "Atbara Physio Care",
     "therapeutic_services",
     "Atbara",
     "Physiotherapy sessions and home care.",
     {{{"Physiotherapy session", "unit", nullptr, {150, 210, 170}}, {"Wheelchair", "unit", nullptr, {60, 60, 60}}}}},
    {"it.supplier@dunvelo.test",
     "Tarig Mahmoud",
     "+249912345626",
     "Blue Nile IT Services",
     "it_services",
     "Khartoum",
     "Laptops, networks and support.",
     {{{"Laptop 14 inch", "unit", "8 GB memory, 256 GB disk.", {50, 50, 70}},
       {"Network cable", "carton", nullptr, {20, 120, 200}}}}},
    {"cement.supplier@dunvelo.test",
     "عادل الصادق",
     "+249912345627",
     "مؤسسة عطبرة للأسمنت",
     "building_materials_equipment",
     "Atbara",
     "أسمنت عطبرة مباشرة من المصنع.",
     {{{"أسمنت بورتلاندي", "package", nullptr, {170, 170, 165}}, {"حديد تسليح", "bundle", nullptr, {100, 80, 70}}}}},
};

// Gives an empty string when no account has the e-mail, so callers that need the account test for
// empty.
std::string id_of(db::Connection& db, std::string_view email) {
  auto row = db.query("SELECT id FROM users WHERE email = ?", email);
  return row.step() ? row.text(0) : std::string();
}

// A supplier's profile stores the state beside the city, so both ids are fetched in one query.
struct City {
  std::string id;
  std::string state_id;
};

// An empty result lets the callers skip their entry before they write a row for it.
std::optional<City> city_named(db::Connection& db, std::string_view name_en) {
  auto row = db.query("SELECT id, state_id FROM cities WHERE name_en = ?", name_en);
  if (!row.step()) return std::nullopt;
  return City{row.text(0), row.text(1)};
}

// Hundredths allow part units without floating point: 1'050 kg in the table is 10.50 kg, and 200
// bundles is 2.
struct ItemSeed {
  const char* name;
  std::int64_t quantity;  // hundredths
  const char* unit;
};

// The currency decides whether the supplier has answered: without one, no prices are read and no
// lines are written. With one, `prices` must hold a price for each item of the request, in the
// same order.
struct QuoteSeed {
  const char* supplier;
  const char* status;                // of the supplier quote
  const char* currency;              // nullptr: not answered
  std::vector<std::int64_t> prices;  // cents, one per item
  const char* note;
};

// Nests the items and quotes of one request, so the request's id can be handed down to them as
// they are inserted.
struct RequestSeed {
  const char* status;
  const char* client;  // e-mail, or nullptr when staff asked without a client
  const char* city;
  std::vector<ItemSeed> items;
  const char* notes;
  std::vector<QuoteSeed> quotes;
};

// The equal totals of the second request, in cents: 50 × 2'000'000 + 2 × 10'000'000 + 10.5 ×
// 100'000 = 121'050'000 for the first supplier, and 50 × 2'200'000 + 2 × 5'000'000 + 10.5 ×
// 100'000 = 121'050'000 for the second. A change to one price or quantity there must be balanced,
// or the tie is lost. The dollar answer comes to 92'100 cents.
const std::vector<RequestSeed> requests_seed = {
    {"submitted",
     "org@dunvelo.test",
     "Khartoum",
     {{"أرز", 50'000, "kg"}, {"سكر أبيض", 20'000, "package"}},
     "للتوزيع في مراكز الإيواء.",
     {}},
    // Answered in both currencies; the two SDG totals are equal.
    {"open",
     "company@dunvelo.test",
     "Omdurman",
     {{"Portland cement 50 kg", 5'000, "package"}, {"Steel rebar 12 mm", 200, "bundle"}, {"Binding wire", 1'050, "kg"}},
     "Site in Omdurman industrial area; delivery by truck.",
     {{"supplier@dunvelo.test", "quoted", "SDG", {2'000'000, 10'000'000, 100'000}, "Delivery within a week."},
      {"cement.supplier@dunvelo.test", "quoted", "SDG", {2'200'000, 5'000'000, 100'000}, nullptr},
      {"it.supplier@dunvelo.test", "invited", nullptr, {}, nullptr},
      {"agri.supplier@dunvelo.test", "quoted", "USD", {1'600, 5'000, 200}, "Prices in dollars, paid on delivery."}}},
    {"open",
     nullptr,
     "Port Sudan",
     {{"Gill net 100 m", 1'000, "unit"}},
     nullptr,
     {{"fish.supplier@dunvelo.test", "invited", nullptr, {}, nullptr}}},
    {"awarded",
     "org@dunvelo.test",
     "Kassala",
     {{"لقاح الحمى القلاعية", 3'000, "carton"}, {"مكمل معادن", 25'000, "kg"}},
     nullptr,
     {{"vet.supplier@dunvelo.test", "awarded", "SDG", {4'500'000, 150'000}, nullptr},
      {"food.supplier@dunvelo.test", "not_awarded", "SDG", {5'000'000, 175'050}, nullptr}}},
    {"closed",
     "company@dunvelo.test",
     "Atbara",
     {{"Laptop 14 inch", 1'200, "unit"}},
     "Cancelled by the client.",
     {{"it.supplier@dunvelo.test", "not_awarded", "USD", {65'000}, nullptr},
      {"medical.supplier@dunvelo.test", "not_awarded", nullptr, {}, nullptr}}},
};

// Reuses an account that already exists and creates the others as active, then gives both kinds a
// photo, a profile, a catalogue and two products.
void seed_suppliers(db::Connection& db, const Demo& demo, const std::string& staff_id) {
  const std::string hash = password_hash_of(db, "supplier@dunvelo.test");
  demo.out << "Demo suppliers (demo password; category, city):\n";
  int n = 0;
  for (const SupplierSeed& seed : suppliers_seed) {
    const auto city = city_named(db, seed.city);
    std::string id = id_of(db, seed.email);
    // A new account cannot be made without the shared hash, but an existing one can still get its
    // profile, so an empty hash alone does not skip the supplier.
    if (!city || (id.empty() && hash.empty())) continue;
    if (id.empty()) {
      id = auth::create_user(db, {seed.name, seed.email, std::string(seed.phone), "supplier", std::nullopt, "active",
                                  true, "ar", "", hash});
    }
    // The photo takes the first product's colour at half strength, so it is related to that
    // picture but darker: 160, 160, 160 becomes 80, 80, 80.
    const auto [r, g, b] = seed.products[0].colour;
    const auto photo = files::store_file(db, demo.data_dir, id, procurement::supplier_photo_purpose, "image/png",
                                         picture(r / 2, g / 2, b / 2));
    // Returns the catalogue's id, which the description and the products below need, so the
    // profile has to be set first.
    const std::string catalog_id = procurement::set_supplier_profile(
        db, id, {seed.company, seed.category, city->state_id, city->id, std::nullopt, 3 + n, photo.id});
    db.run("UPDATE catalogs SET description = ? WHERE id = ?", seed.catalog_description, catalog_id);
    const std::int64_t now = auth::unix_now();
    int position = 0;
    for (const ProductSeed& product : seed.products) {
      const auto [pr, pg, pb] = product.colour;
      // Half the pictures were put in by staff, as staff keep catalogues too.
      const auto image = files::store_file(db, demo.data_dir, ++position % 2 ? id : staff_id,
                                           procurement::product_image_purpose, "image/png", picture(pr, pg, pb));
      // Each further supplier's products are a day younger: the first supplier's date from 30 days
      // ago, the ninth's from 22. Adding the position in seconds keeps the two products of one
      // catalogue from sharing a time, so sorting by time has a definite order.
      db.run(
          "INSERT INTO products (id, catalog_id, name, unit, description, image_file_id, created_at, updated_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          db::new_id(), catalog_id, product.name, product.unit,
          product.description ? std::optional<std::string>(product.description) : std::nullopt, image.id,
          now - (30 - n) * day + position, now - (30 - n) * day + position);
    }
    demo.out << "  " << seed.email << "  (" << seed.category << ", " << seed.city << ")\n";
    // Counted only for suppliers really seeded, so a skipped one leaves no gap in the dates.
    ++n;
  }
}

// Writes each request from the top down, request, items, supplier quotes, lines, since each level
// stores the id of the one above it.
void seed_requests(db::Connection& db, const Demo& demo, const std::string& staff_id) {
  demo.out << "Demo quote requests (number: status, client, answers):\n";
  const std::int64_t now = auth::unix_now();
  std::int64_t number = 1000;
  for (const RequestSeed& seed : requests_seed) {
    const auto city = city_named(db, seed.city);
    if (!city) continue;
    // Raised only after the city is found, so the numbers run on from 1001 without gaps.
    ++number;
    // Request 1001 is dated 9 days back and 1005 5 days back. An eleventh request would be dated
    // in the future.
    const std::int64_t created = now - (10 - (number - 1000)) * day;
    // Stays null for a request that staff opened without a client.
    const std::optional<std::string> client = seed.client ? std::optional(id_of(db, seed.client)) : std::nullopt;
    const std::string id = db::new_id();
    // Only org@ is shown as having made its own requests; the others are recorded as made by
    // staff. The test for a client comes first in that condition because a string_view must not be
    // built from a null pointer.
    db.run(
        "INSERT INTO quote_requests (id, number, status, organization_id, delivery_city_id, notes, created_by, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, number, seed.status, client, city->id, seed.notes ? std::optional<std::string>(seed.notes) : std::nullopt,
        client && std::string_view(seed.client) == "org@dunvelo.test" ? *client : staff_id, created, created);
    // Kept in table order, because the prices of a quote are matched to the items by index.
    std::vector<std::pair<std::string, std::int64_t>> items;  // id, quantity
    int position = 0;
    for (const ItemSeed& item : seed.items) {
      items.emplace_back(db::new_id(), item.quantity);
      db.run("INSERT INTO quote_items (id, request_id, position, name, quantity, unit) VALUES (?, ?, ?, ?, ?, ?)",
             items.back().first, id, ++position, item.name, item.quantity, item.unit);
    }
    // Counts answers, not invitations, and sets their times: in the second request the third
    // supplier is silent, so the fourth is the third answer and comes three hours after the
    // invitation.
    int answered = 0;
    for (const QuoteSeed& quote : seed.quotes) {
      const std::string quote_id = db::new_id();
      const std::int64_t invited_at = created + 3600;
      const std::optional<std::int64_t> quoted_at =
          quote.currency ? std::optional(invited_at + (++answered) * 3600) : std::nullopt;
      // An unanswered quote is stored with SDG as its currency, so a null quoted_at, not the
      // currency, shows that no answer came.
      db.run(
          "INSERT INTO supplier_quotes (id, request_id, supplier_id, status, currency, note, invited_at, quoted_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          quote_id, id, id_of(db, quote.supplier), quote.status, quote.currency ? quote.currency : "SDG",
          quote.note ? std::optional<std::string>(quote.note) : std::nullopt, invited_at, quoted_at);
      // Without an answer there are no prices to read, so the quote gets no lines and no total.
      if (!quote.currency) continue;
      std::int64_t total = 0;
      for (std::size_t i = 0; i < items.size(); ++i) {
        // at() throws when a quote has fewer prices than the request has items, which ends the
        // seeding before run() commits.
        const std::int64_t price = quote.prices.at(i);
        const std::int64_t line = procurement::line_total(price, items[i].second);
        total += line;
        db.run("INSERT INTO supplier_quote_lines (quote_id, item_id, unit_price, line_total) VALUES (?, ?, ?, ?)",
               quote_id, items[i].first, price, line);
      }
      // The total is summed from the stored line totals, not worked out again, so it agrees with
      // the lines to the cent. It is set last because the lines need the quote row first.
      db.run("UPDATE supplier_quotes SET total = ? WHERE id = ?", total, quote_id);
    }
    demo.out << "  #" << number << ": " << seed.status << ", " << (seed.client ? seed.client : "no client") << ", "
             << answered << " of " << seed.quotes.size() << " answered\n";
  }
}

}  // namespace

// Does nothing at all without the admin account, since staff own half the product pictures and
// most of the requests.
void procurement(db::Connection& db, const Demo& demo) {
  const std::string staff_id = id_of(db, "admin@dunvelo.test");
  if (staff_id.empty()) return;
  seed_suppliers(db, demo, staff_id);
  seed_requests(db, demo, staff_id);
}

}  // namespace dv::seed
