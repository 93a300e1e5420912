/*
 * Saves a supplier's profile and makes sure a catalogue exists, so it can be called for a new
 * supplier and for a changed one.
 */
#include "procurement/suppliers.hpp"

#include "auth/secrets.hpp"
#include "db/ids.hpp"

namespace dv::procurement {

std::string set_supplier_profile(db::Connection& db, const std::string& user_id, const SupplierProfile& profile) {
  // An update overwrites all columns, so an empty address, years or photo clears the stored value.
  db.run(
      "INSERT INTO supplier_profiles (user_id, company_name, category, state_id, city_id, address, years, "
      "photo_file_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET "
      "company_name = excluded.company_name, category = excluded.category, state_id = excluded.state_id, "
      "city_id = excluded.city_id, address = excluded.address, years = excluded.years, "
      "photo_file_id = excluded.photo_file_id",
      user_id, profile.company_name, profile.category, profile.state_id, profile.city_id, profile.address,
      profile.years, profile.photo_file_id);
  // An existing catalogue keeps its id and title, even when the company name changes.
  db.run(
      "INSERT INTO catalogs (id, supplier_id, title, updated_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT (supplier_id) DO NOTHING",
      db::new_id(), user_id, profile.company_name, auth::unix_now());
  // Read back because the new id above is dropped when a catalogue already existed.
  auto row = db.query("SELECT id FROM catalogs WHERE supplier_id = ?", user_id);
  row.step();
  return row.text(0);
}

}  // namespace dv::procurement
