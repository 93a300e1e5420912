// Demo delivery data: rates, the organizations' names, drivers of every
// category and orders in every status between Sudanese cities, with their
// charges, receipts, history, earnings and staff notes.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "auth/secrets.hpp"
#include "auth/users.hpp"
#include "db/ids.hpp"
#include "delivery/pricing.hpp"
#include "delivery/records.hpp"
#include "files/store.hpp"
#include "money/charges.hpp"
#include "platform/settings.hpp"
#include "seed/seed.hpp"
#include "users/profiles.hpp"

namespace dv::seed {
namespace {

using Json = nlohmann::json;
// All times in this file are whole seconds. The constant is 64 bits wide, so a product such as
// `days_ago * day` is computed in 64 bits although `days_ago` is an int.
constexpr std::int64_t hour = 60 * 60;
constexpr std::int64_t day = 24 * hour;

// A 1x1 PNG: the stand-in for licence scans and delivery photos.
constexpr unsigned char tiny_png[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
    0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// The length is passed explicitly because the bytes contain zeros: a view built from the pointer
// alone would end at the first one. The array lives as long as the program, so the view can be
// handed on freely.
std::string_view picture() { return {reinterpret_cast<const char*>(tiny_png), sizeof tiny_png}; }

// The coordinates go both into the price request and into the order row, so the stored fee and
// distance belong to the stored points.
struct Place {
  const char* address;
  double lat, lng;
};
// Addresses as clients type them: a landmark and the city.
const std::map<std::string_view, Place> places = {
    {"khartoum", {"الخرطوم، شارع المك نمر قرب برج الفاتح", 15.6031, 32.5262}},
    {"khartoum2", {"الخرطوم، السوق العربي", 15.5967, 32.5301}},
    {"omdurman", {"أم درمان، سوق أم درمان الكبير", 15.6445, 32.4777}},
    {"bahri", {"الخرطوم بحري، المنطقة الصناعية", 15.6400, 32.5350}},
    {"port_sudan", {"بورتسودان، الميناء الشمالي", 19.6158, 37.2164}},
    {"wad_madani", {"ود مدني، السوق الكبير", 14.4012, 33.5199}},
    {"kassala", {"Kassala, Souq Al Shaabi", 15.4510, 36.4000}},
    {"atbara", {"عطبرة، محطة السكة حديد", 17.7022, 33.9864}},
};

// Rows are filled by position, so one that needs a late field must also give those before it.
// Order 1022 passes three nulls and `true` just to reach `note`. A new field belongs at the end
// with a default, otherwise the existing rows shift.
struct OrderSeed {
  const char* status;
  const char* category;
  const char* from;
  const char* to;
  double weight_kg;
  const char* content;
  int quantity;
  const char* client;  // e-mail of the client organization
  // A `delivered` row must name a driver, since the proof and the earning are stored under that
  // driver. A released order has null here although someone took it once.
  const char* driver;  // e-mail of the driver, or null
  const char* recipient;
  const char* recipient_phone;
  // The first history step falls this many days and nine hours before now, the next ones three
  // hours apart. With 0 there is room for four steps, at 9, 6, 3 and 0 hours ago; a longer path
  // needs at least 1, or its history runs into the future.
  int days_ago;
  const char* receipt = nullptr;  // pending_payment only: "uploaded" or "rejected"
  const char* report = nullptr;
  // On an `available` row a non-null reason also marks the order as released, which adds a `taken`
  // and a second `available` step to its history.
  const char* reason = nullptr;  // of the release or cancel
  // Read for `cancelled` rows alone. It decides whether the path includes `available`, and with it
  // a confirmed receipt, and whether the admin or the client is recorded as the one who cancelled.
  bool paid = true;              // cancelled: after the payment (refund due) or before
  const char* note = nullptr;
};

constexpr const char* org = "org@dunvelo.test";
constexpr const char* company = "company@dunvelo.test";
// This driver and the two clients above are looked up as existing users; the drivers below are
// created by `delivery()`.
constexpr const char* driver = "driver@dunvelo.test";
constexpr const char* moto1 = "driver.moto1@dunvelo.test";
constexpr const char* moto2 = "driver.moto2@dunvelo.test";
constexpr const char* car2 = "driver.car2@dunvelo.test";
constexpr const char* pickup1 = "driver.pickup1@dunvelo.test";
constexpr const char* pickup2 = "driver.pickup2@dunvelo.test";
constexpr const char* truck1 = "driver.truck1@dunvelo.test";

// In the order they were placed: numbers 1001 onwards follow this list.
const OrderSeed orders[] = {
    {"delivered", "truck", "port_sudan", "khartoum", 8200, "container", 1, company, truck1, "Osman Ali", "0912000101",
     24},
    {"delivered", "car", "khartoum", "wad_madani", 140, "carton", 12, org, driver, "فاطمة الزين", "0912000102", 22},
    {"cancelled", "car", "omdurman", "bahri", 60, "package", 3, org, nullptr, "عمر حسن", "0912000103", 21, nullptr,
     nullptr, "العميل طلب الإلغاء قبل الدفع", false},
    {"delivered", "motorbike", "khartoum", "omdurman", 4.5, "package", 1, org, moto1, "سلمى عبد الله", "0912000104",
     20},
    {"delivered", "pickup", "bahri", "wad_madani", 900, "carton", 40, company, pickup1, "Nile Stores", "0912000105",
     18},
    {"cancelled", "pickup", "khartoum", "atbara", 1200, "carton", 60, company, nullptr, "Atbara Cement", "0912000106",
     17, nullptr, nullptr, "The goods were not ready at pickup", true, "Refund to be sent to the company's account"},
    {"delivered", "motorbike", "khartoum2", "bahri", 2.25, "package", 2, org, moto2, "خالد إبراهيم", "0912000107", 15},
    {"delivered", "car", "omdurman", "khartoum", 75, "package", 5, company, car2, "Hassan Yousif", "0912000108", 14},
    {"cancelled", "motorbike", "khartoum", "omdurman", 3, "package", 1, org, nullptr, "منى أحمد", "0912000109", 13,
     nullptr, nullptr, nullptr, true},
    {"available", "truck", "port_sudan", "kassala", 12000, "container", 2, company, nullptr, "Kassala Traders",
     "0912000110", 12, nullptr, nullptr, "Driver could not reach the port gate", true,
     "Released from the first driver; call the port office before assigning"},
    {"shipped", "truck", "khartoum", "port_sudan", 6500, "container", 1, company, truck1, "Red Sea Imports",
     "0912000111", 10, nullptr, "The road near Haya is closed; taking the longer route"},
    {"processing", "pickup", "bahri", "khartoum", 650, "carton", 25, org, pickup2, "مخازن الأمل", "0912000112", 9,
     nullptr, "المستودع مغلق حتى الظهر، سأنتظر"},
    {"shipped", "car", "khartoum", "wad_madani", 210, "carton", 14, org, driver, "مستشفى ود مدني", "0912000113", 8},
    {"taken", "motorbike", "omdurman", "khartoum2", 6, "package", 1, company, moto1, "Amna Saeed", "0912000114", 7},
    {"processing", "car", "khartoum2", "omdurman", 35, "package", 4, company, car2, "Yasir Kamal", "0912000115", 7},
    {"available", "car", "bahri", "omdurman", 120, "carton", 8, org, nullptr, "مدرسة النيل", "0912000116", 6},
    {"taken", "pickup", "khartoum", "bahri", 1100, "carton", 50, company, pickup1, "Bahri Workshop", "0912000117", 6},
    {"delivered", "car", "khartoum", "omdurman", 48, "package", 6, company, driver, "Rania Idris", "0912000118", 5},
    {"shipped", "motorbike", "bahri", "khartoum", 9.75, "package", 2, org, moto2, "حامد النور", "0912000119", 5},
    {"available", "motorbike", "khartoum2", "omdurman", 1.5, "package", 1, org, nullptr, "ليلى محمود", "0912000120", 4},
    {"taken", "car", "omdurman", "wad_madani", 300, "carton", 20, org, driver, "جمعية ود مدني", "0912000121", 4},
    {"processing", "truck", "wad_madani", "port_sudan", 9000, "container", 1, company, truck1, "Port Sudan Export",
     "0912000122", 3, nullptr, nullptr, nullptr, true, "Customs papers checked by phone"},
    {"available", "pickup", "khartoum", "wad_madani", 1400, "carton", 70, company, nullptr, "Gezira Farms",
     "0912000123", 3},
    {"taken", "truck", "atbara", "khartoum", 15000, "container", 2, company, truck1, "Khartoum Builders", "0912000124",
     2},
    {"cancelled", "car", "khartoum", "bahri", 20, "package", 2, company, nullptr, "Mazin Adil", "0912000125", 2,
     nullptr, nullptr, "Duplicate of order placed by phone", true},
    {"available", "car", "omdurman", "khartoum", 90, "package", 3, company, nullptr, "Sudan Paper Co.", "0912000126",
     1},
    {"pending_payment", "car", "khartoum", "omdurman", 55, "package", 2, org, nullptr, "سامية يوسف", "0912000127", 1},
    {"pending_payment", "pickup", "bahri", "port_sudan", 1300, "carton", 45, company, nullptr, "Red Sea Hotel",
     "0912000128", 1, "uploaded"},
    {"pending_payment", "motorbike", "khartoum", "khartoum2", 3.5, "package", 1, org, nullptr, "نادر صالح",
     "0912000129", 0, "rejected"},
    {"pending_payment", "truck", "port_sudan", "atbara", 7000, "container", 1, company, nullptr, "Atbara Steel",
     "0912000130", 0, "uploaded"},
    {"pending_payment", "car", "wad_madani", "khartoum", 180, "carton", 10, org, nullptr, "بنك الطعام", "0912000131",
     0},
};

// The statuses an order passed through to reach its own; a released one
// had a first driver before it came back to `available`.
std::vector<std::string_view> path_to(std::string_view status, bool paid, bool released) {
  // The order of this list is the workflow itself. The views point at string literals, so they
  // stay valid after the function returns.
  static const std::array<std::string_view, 6> line{"pending_payment", "available", "taken",
                                                    "processing",      "shipped",   "delivered"};
  std::vector<std::string_view> path;
  // `cancelled` is not on the line, so it needs a path of its own; the loop below would not meet
  // it and would return all six steps.
  if (status == "cancelled") {
    path.push_back("pending_payment");
    // The caller seeds a confirmed receipt when it meets this step, so leaving it out also leaves
    // the order unpaid.
    if (paid) path.push_back("available");
    path.push_back("cancelled");
    return path;
  }
  // Copies the line up to and including the wanted status: `taken` gives pending_payment,
  // available, taken.
  for (auto one : line) {
    path.push_back(one);
    if (one == status) break;
  }
  // Applies to `available` orders, so the loop has stopped after two steps and the full path
  // becomes pending_payment, available, taken, available.
  if (released) {
    path.push_back("taken");
    path.push_back("available");
  }
  return path;
}

std::string id_of(db::Connection& db, const std::string& email) {
  auto row = db.query("SELECT id FROM users WHERE email = ?", email);
  row.step();
  return row.text(0);
}

}  // namespace

// Works in an order that later steps rely on: rates are set before an order is priced, and drivers
// are created before the orders look them up by e-mail. Each order then gets its row, its charge,
// its history with a receipt on the way, and last whatever its final status calls for. The created
// numbers are collected by status and printed at the end.
void delivery(db::Connection& db, const Demo& demo) {
  // Rates in cents; a truck carries any weight.
  delivery::set_rates(db, "motorbike", {150000, 15000, 5000, 20.0});
  delivery::set_rates(db, "car", {300000, 30000, 2000, 500.0});
  delivery::set_rates(db, "pickup", {600000, 50000, 1000, 1500.0});
  // The last value is the heaviest load in kilograms, and `nullopt` means no limit. Seed rows must
  // stay within it: the heaviest pickup order weighs 1400 of the 1500 allowed.
  delivery::set_rates(db, "truck", {1500000, 120000, 500, std::nullopt});
  // The truck driver holds exactly three undelivered orders in the list: 1011, 1022 and 1024.
  platform::set_setting(db, "driver_max_active", 3);

  users::set_organization_name(db, id_of(db, org), "منظمة الأمل للتنمية");
  users::set_organization_name(db, id_of(db, company), "Nile Freight Company");

  // Two staff members appear in the data: the employee confirms payments and writes notes, the
  // admin cancels paid orders.
  const std::string admin_id = id_of(db, "admin@dunvelo.test");
  const std::string employee_id = id_of(db, "employee@dunvelo.test");
  // Read once, so that the times of all orders are measured from the same instant.
  const std::int64_t now = auth::unix_now();

  // Drivers: the demo one drives a car; one more of each category (two
  // motorbikes and pickups), each with a licence scan. They share the demo
  // password: their hash is the demo driver's.
  struct DriverSeed {
    const char* email;
    // Empty for the demo driver, whose account exists already; the name and phone are read only
    // when a user is created.
    const char* name;
    const char* phone;
    const char* category;
  };
  const DriverSeed drivers[] = {
      {driver, "", "", "car"},
      {moto1, "إبراهيم موسى آدم", "+249912345611", "motorbike"},
      {moto2, "Mohamed Elnour", "+249912345612", "motorbike"},
      {car2, "الطيب عبد الرحيم", "+249912345613", "car"},
      {pickup1, "Adil Hamid", "+249912345614", "pickup"},
      {pickup2, "بكري عثمان صالح", "+249912345615", "pickup"},
      {truck1, "Salah Eldin Omer", "+249912345616", "truck"},
  };
  const std::string driver_hash = password_hash_of(db, driver);
  demo.out << "Demo drivers (demo password; category):\n";
  for (const auto& seed : drivers) {
    std::string id;
    // Compares the text. Without the `string_view`, two `const char*` would be compared by
    // address, which need not agree for equal strings.
    if (std::string_view(seed.email) == driver) {
      id = id_of(db, seed.email);
    } else {
      id = auth::create_user(db, {seed.name, seed.email, std::string(seed.phone), "driver", std::nullopt, "active",
                                  true, "ar", "", driver_hash});
    }
    // Stored before the profile, which refers to the file by its id.
    const auto licence = files::store_file(db, demo.data_dir, id, "driver_licence", "image/png", picture());
    users::set_driver_profile(db, id, {seed.category, std::nullopt, licence.id});
    demo.out << "  " << seed.email << "  (" << seed.category << ")\n";
  }

  // A sorted map, so the summary lists the statuses alphabetically, with the numbers of each in
  // rising order.
  std::map<std::string, std::vector<std::int64_t>> numbers_by_status;
  // Raised before use, so the first order gets 1001.
  std::int64_t number = 1000;
  for (const auto& seed : orders) {
    ++number;
    // `at` throws for a key that is not in `places`, so a mistyped place stops the seeding instead
    // of giving an order without coordinates.
    const Place& from = places.at(seed.from);
    const Place& to = places.at(seed.to);
    // The nested lists of key and value pairs become JSON objects, giving `price_of` a request
    // with pickup, dropoff, weight and category.
    const Json body = {{"pickup", {{"lat", from.lat}, {"lng", from.lng}}},
                       {"dropoff", {{"lat", to.lat}, {"lng", to.lng}}},
                       {"weight_kg", seed.weight_kg},
                       {"category", seed.category}};
    const auto price = delivery::price_of(db, body);
    const std::string id = db::new_id();
    const std::string client_id = id_of(db, seed.client);
    const std::string status = seed.status;
    std::optional<std::string> driver_id;
    if (seed.driver) driver_id = id_of(db, seed.driver);
    // From here on `at` is the running clock of this order. The row, the history, the receipts and
    // the note take their times from it.
    std::int64_t at = now - seed.days_ago * day - 9 * hour;

    // The row gets its final status at once; the history that explains it is added below. The
    // phone loses its leading zero before the country code, so 0912000101 is stored as
    // +249912000101. The proof file and the driver's net are not set here, but by the update for
    // delivered orders.
    db.run(
        "INSERT INTO delivery_orders (id, number, organization_id, driver_id, status, category, weight_kg, content, "
        "quantity, pickup_lat, pickup_lng, pickup_address, dropoff_lat, dropoff_lng, dropoff_address, "
        "recipient_name, recipient_phone, distance_km, fee, driver_report, created_by, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, number, client_id, driver_id, status, std::string(seed.category), seed.weight_kg, std::string(seed.content),
        seed.quantity, from.lat, from.lng, std::string(from.address), to.lat, to.lng, std::string(to.address),
        std::string(seed.recipient), "+249" + std::string(seed.recipient_phone).substr(1), price.distance_km,
        price.fee_cents, seed.report ? std::optional<std::string>(seed.report) : std::nullopt, client_id, at);

    // Opened for the same fee that the order row holds, and for every order, even one cancelled
    // unpaid. Both kinds of receipt below need its id.
    const std::string charge_id = delivery::open_charge(db, id, number, client_id, price.fee_cents);

    // History, one step every few hours.
    const bool released = status == "available" && seed.reason;
    const auto path = path_to(status, seed.paid, released);
    for (std::size_t step = 0; step < path.size(); ++step) {
      const std::string_view entered = path[step];
      const bool last = step + 1 == path.size();
      std::optional<std::string> reason;
      // The reason explains the final step, so it goes on that row alone. For a released order
      // that is the second `available`, not the first.
      if (last && seed.reason) reason = seed.reason;
      // The client places the order, the employee makes it available, and a cancel belongs to the
      // admin or the client depending on payment. The other steps belong to the order's driver. A
      // released order no longer has one, so its `taken` step is credited to the truck driver.
      const std::string actor = entered == "pending_payment" ? client_id
                                : entered == "available"     ? employee_id
                                : entered == "cancelled"     ? (seed.paid ? admin_id : client_id)
                                : released                   ? id_of(db, truck1)
                                                             : driver_id.value_or(admin_id);
      db.run("INSERT INTO delivery_history (order_id, at, status, reason, actor_id) VALUES (?, ?, ?, ?, ?)", id, at,
             std::string(entered), reason, actor);
      // The first `available` means that the payment was accepted. The step is checked because a
      // released order becomes available again at step 3, and that must not add a second receipt.
      if (entered == "available" && step == 1) {
        money::SeedReceipt receipt;
        receipt.charge_id = charge_id;
        receipt.status = "confirmed";
        receipt.staff_id = employee_id;
        // Derived from the number, so each order has its own reference: 1001 gives 26000000 +
        // 7007, that is FT26007007.
        receipt.reference = "FT" + std::to_string(26000000 + number * 7);
        // One hour before the order becomes available, and so two hours after it was placed.
        receipt.at = at - hour;
        money::seed_receipt(db, demo.data_dir, receipt);
      }
      // Also runs after the last step, so what follows the loop is dated three hours later than
      // the final status.
      at += 3 * hour;
    }
    // For orders still waiting for payment: their path has one step, so the loop above gave them
    // no receipt.
    if (seed.receipt) {
      money::SeedReceipt receipt;
      receipt.charge_id = charge_id;
      receipt.status = seed.receipt;
      receipt.staff_id = employee_id;
      if (receipt.status == "rejected") receipt.reason = "المبلغ لم يصل إلى الحساب بعد";
      receipt.note = "تحويل من بنك الخرطوم";
      receipt.at = at;
      money::seed_receipt(db, demo.data_dir, receipt);
    }
    // Comes after the history loop, because a paid order's confirmed receipt must be stored before
    // the cancel is applied to its charge.
    if (status == "cancelled") money::subject_cancelled(db, money::delivery, id);
    if (status == "delivered") {
      const auto proof = files::store_file(db, demo.data_dir, *driver_id, "delivery_proof", "image/png", picture());
      // Gives the driver's share of the fee, which the update below copies to the order together
      // with the proof.
      const auto net = delivery::record_earning(db, id, number, *driver_id, price.fee_cents);
      db.run("UPDATE delivery_orders SET proof_file_id = ?, driver_net = ? WHERE id = ?", proof.id, net, id);
    }
    if (seed.note)
      db.run("INSERT INTO delivery_notes (order_id, author_id, at, body) VALUES (?, ?, ?, ?)", id, employee_id, at,
             std::string(seed.note));
    numbers_by_status[status].push_back(number);
  }

  demo.out << "Demo delivery orders by status:\n";
  for (const auto& [status, numbers] : numbers_by_status) {
    demo.out << "  " << status << ":";
    for (auto one : numbers) demo.out << " #" << one;
    demo.out << "\n";
  }
}

}  // namespace dv::seed
