#include "rentals/records.hpp"

#include <cmath>
#include <vector>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "http/error.hpp"
#include "money/charges.hpp"
#include "notifications/notify.hpp"
#include "platform/settings.hpp"

namespace dv::rentals {
namespace {

std::string with_number(std::string text, std::int64_t number) {
  const auto at = text.find("{n}");
  if (at != std::string::npos) text.replace(at, 3, std::to_string(number));
  return text;
}

const News news_cancelled{"أُلغي الحجز", "Booking cancelled", "أُلغي الحجز #{n}.", "Booking #{n} was cancelled."};
const News news_expired{"أُلغي الحجز لعدم الدفع", "Booking cancelled: not paid in time",
                        "أُلغي الحجز #{n} لأن إيصال الدفع لم يُرفع قبل الموعد.",
                        "Booking #{n} was cancelled because no receipt was uploaded before the deadline."};

}  // namespace

std::optional<Rental> find_rental(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT r.id, r.number, r.status, r.organization_id, v.owner_id, r.start_at, r.fleet_request_id, r.vehicle_id, "
      "r.total, r.commission_percent, r.currency, r.pay_by FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id "
      "WHERE r.id = ?",
      id);
  if (!row.step()) return std::nullopt;
  Rental rental;
  rental.id = row.text(0);
  rental.number = row.integer(1);
  rental.status = row.text(2);
  rental.organization_id = row.text(3);
  rental.owner_id = row.optional_text(4);
  rental.start_at = row.integer(5);
  rental.fleet = !row.is_null(6);
  rental.vehicle_id = row.text(7);
  rental.total = row.integer(8);
  if (!row.is_null(9)) rental.commission_percent = row.real(9);
  rental.currency = row.text(10);
  rental.has_charge = !row.is_null(11);
  return rental;
}

void move(db::Connection& db, const Rental& rental, std::string_view to) {
  db.run("UPDATE rentals SET status = ? WHERE id = ? AND status = ?", to, rental.id, rental.status);
  if (db.changes() != 1) throw http::Error(409, "RENTAL_STATE");
}

void tell(db::Connection& db, const std::string& user_id, const Rental& rental, const News& news,
          const std::optional<std::string>& reason) {
  bool staff = false;
  {
    auto role = db.query("SELECT role FROM users WHERE id = ? AND deleted_at IS NULL", user_id);
    if (!role.step()) return;  // an erased account is told nothing
    staff = role.text(0) == "admin" || role.text(0) == "employee";
  }
  std::string body_ar = with_number(news.body_ar, rental.number);
  std::string body_en = with_number(news.body_en, rental.number);
  if (reason && !reason->empty() && *reason != unpaid_reason) {
    body_ar += " السبب: " + *reason;
    body_en += " Reason: " + *reason;
  }
  notifications::notify(
      db, user_id,
      {with_number(news.title_ar, rental.number), with_number(news.title_en, rental.number), std::move(body_ar),
       std::move(body_en), (staff ? "/admin/rentals/" : "/bookings/") + rental.id});
}

void cancel(db::Connection& db, const Rental& rental, const std::optional<std::string>& reason,
            const std::optional<std::string>& actor_id) {
  move(db, rental, "cancelled");
  platform::add_history(db, history_table, rental.id, "cancelled", reason, actor_id);
  if (rental.has_charge) money::subject_cancelled(db, money::rental, rental.id);
  const News& news = reason == unpaid_reason && !actor_id ? news_expired : news_cancelled;
  if (actor_id != rental.organization_id) tell(db, rental.organization_id, rental, news, reason);
  if (rental.owner_id && rental.owner_id != actor_id && rental.owner_id != rental.organization_id)
    tell(db, *rental.owner_id, rental, news, reason);
}

bool vehicle_held(db::Connection& db, const std::string& vehicle_id, std::int64_t start, std::int64_t end) {
  return db
      .query(
          "SELECT 1 FROM rentals WHERE vehicle_id = ? AND status IN ('requested', 'confirmed', 'active') "
          "AND start_at < ? AND end_at > ?",
          vehicle_id, end, start)
      .step();
}

int unpaid_hours(db::Connection& db) {
  const auto value = platform::setting(db, "unpaid_hours");
  return value && value->is_number_integer() && value->get<int>() > 0 ? value->get<int>() : 24;
}

std::string add_rental(db::Connection& db, const NewRental& rental) {
  std::optional<std::string> owner_id;
  {
    auto vehicle = db.query("SELECT owner_id FROM vehicles WHERE id = ?", rental.vehicle_id);
    if (vehicle.step()) owner_id = vehicle.optional_text(0);
  }
  std::optional<std::string> percent, commission, net;
  if (owner_id) {
    const double in_force = money::commission_percent(db, money::rental);
    // As the earning will count it: halves away from zero.
    const auto cut = std::llround(static_cast<double>(rental.total) * in_force / 100.0);
    percent = std::to_string(in_force);
    commission = std::to_string(cut);
    net = std::to_string(rental.total - cut);
  }
  const std::int64_t number = db::next_number(db, "rentals", 3101);
  const std::string id = db::new_id();
  db.run(
      "INSERT INTO rentals (id, number, vehicle_id, organization_id, status, unit, duration, start_at, end_at, "
      "with_driver, notes, total, commission_percent, commission, net, currency, pay_by, fleet_request_id, "
      "created_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CAST(? AS REAL), CAST(? AS INTEGER), "
      "CAST(? AS INTEGER), ?, CAST(? AS INTEGER), ?, ?, ?)",
      id, number, rental.vehicle_id, rental.organization_id, rental.status, rental.unit, rental.duration,
      rental.start_at, rental.end_at, rental.with_driver, rental.notes, rental.total, percent, commission, net,
      rental.currency, rental.pay_by ? std::optional(std::to_string(*rental.pay_by)) : std::nullopt,
      rental.fleet_request_id, rental.created_by, auth::unix_now());
  platform::add_history(db, history_table, id, rental.status, std::nullopt, rental.created_by);
  return id;
}

int cancel_unpaid(db::Connection& db, std::int64_t now) {
  db::Transaction transaction(db);
  std::vector<std::string> expired;
  {
    // A waiting receipt may be money that arrived: staff decide it.
    auto rows = db.query(
        "SELECT r.id FROM rentals r WHERE r.status = 'requested' AND r.pay_by <= ? AND NOT EXISTS ("
        "SELECT 1 FROM charges c WHERE c.kind = 'rental' AND c.subject_id = r.id AND c.status = 'processing')",
        now);
    while (rows.step()) expired.push_back(rows.text(0));
  }
  for (const auto& id : expired)
    if (const auto rental = find_rental(db, id)) cancel(db, *rental, std::string(unpaid_reason), std::nullopt);
  transaction.commit();
  return static_cast<int>(expired.size());
}

}  // namespace dv::rentals
