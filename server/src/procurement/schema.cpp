/*
 * Defines the tables behind suppliers, their catalogues and the quote requests sent to them. A
 * supplier has one profile and one catalogue, and products hang from the catalogue. A request owns
 * its items; each invited supplier has one quote per request, and that quote owns one line per
 * item, so the lines join the request's side to the supplier's. The unique keys are relied on by
 * the handlers: their ON CONFLICT clauses need them to tell a new invitation or catalogue from an
 * existing one.
 */
#include "procurement/schema.hpp"

#include "platform/edit_versions.hpp"

namespace dv::procurement {

// Users, states and cities are referred to but not created here, so their tables belong to other
// modules. The CHECK lists must stay in step with the code: a status, unit or category that is
// missing from them makes the write fail. Amounts are integers, so a price of 12.50 is stored as
// 1250 and a quantity of 2.5 as 250. The partial indexes cover just the rows that have a picture,
// which suits the lookup from a file to its profile or product. The version columns for catalogues
// and products come as a second named step, leaving the first as it is.
std::vector<db::Migration> migrations() {
  // Money in whole cents, quantities in hundredths (both at most two
  // decimals), times unix seconds. Files carry no reference: a file may be
  // forgotten with its uploader's account.
  return {{"procurement.1", R"sql(
    CREATE TABLE supplier_profiles (
      user_id TEXT PRIMARY KEY REFERENCES users(id),
      company_name TEXT NOT NULL,
      category TEXT NOT NULL CHECK (category IN ('food_supplies', 'agricultural_inputs_equipment',
        'veterinary_pharmacy', 'building_materials_equipment', 'fishing_equipment', 'pharmacy_medical_equipment',
        'therapeutic_services', 'it_services')),
      state_id TEXT NOT NULL REFERENCES states(id),
      city_id TEXT NOT NULL REFERENCES cities(id),
      address TEXT,
      years INTEGER,
      photo_file_id TEXT
    );
    CREATE INDEX supplier_profiles_name ON supplier_profiles (company_name, user_id);
    CREATE INDEX supplier_profiles_photo ON supplier_profiles (photo_file_id) WHERE photo_file_id IS NOT NULL;

    -- One catalogue per supplier; its id is the supplier's directory entry.
    CREATE TABLE catalogs (
      id TEXT PRIMARY KEY,
      supplier_id TEXT NOT NULL UNIQUE REFERENCES users(id),
      title TEXT NOT NULL,
      description TEXT,
      updated_at INTEGER NOT NULL
    );

    CREATE TABLE products (
      id TEXT PRIMARY KEY,
      catalog_id TEXT NOT NULL REFERENCES catalogs(id),
      name TEXT NOT NULL,
      unit TEXT NOT NULL CHECK (unit IN ('package', 'kg', 'unit', 'bundle', 'carton')),
      description TEXT,
      image_file_id TEXT,
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX products_catalog ON products (catalog_id, created_at);
    CREATE INDEX products_image ON products (image_file_id) WHERE image_file_id IS NOT NULL;

    CREATE TABLE quote_requests (
      id TEXT PRIMARY KEY,
      number INTEGER NOT NULL UNIQUE,
      status TEXT NOT NULL CHECK (status IN ('submitted', 'open', 'awarded', 'closed')),
      organization_id TEXT REFERENCES users(id),  -- NULL: staff asked without a client
      solution_id TEXT,                           -- set: prices a solution, for staff
      delivery_city_id TEXT NOT NULL REFERENCES cities(id),
      needed_by TEXT,
      notes TEXT,
      created_by TEXT NOT NULL REFERENCES users(id),
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX quote_requests_status ON quote_requests (status, number);
    CREATE INDEX quote_requests_organization ON quote_requests (organization_id, number);

    CREATE TABLE quote_items (
      id TEXT PRIMARY KEY,
      request_id TEXT NOT NULL REFERENCES quote_requests(id),
      position INTEGER NOT NULL,
      name TEXT NOT NULL,
      quantity INTEGER NOT NULL,
      unit TEXT NOT NULL CHECK (unit IN ('package', 'kg', 'unit', 'bundle', 'carton'))
    );
    CREATE INDEX quote_items_request ON quote_items (request_id, position);

    -- A supplier is asked once per request: the unique key keeps it so even
    -- when two sends race.
    CREATE TABLE supplier_quotes (
      id TEXT PRIMARY KEY,
      request_id TEXT NOT NULL REFERENCES quote_requests(id),
      supplier_id TEXT NOT NULL REFERENCES users(id),
      status TEXT NOT NULL CHECK (status IN ('invited', 'quoted', 'awarded', 'not_awarded')),
      currency TEXT NOT NULL DEFAULT 'SDG' CHECK (currency IN ('SDG', 'USD')),
      total INTEGER,  -- NULL until the supplier has priced the items
      note TEXT,
      invited_at INTEGER NOT NULL,
      quoted_at INTEGER,  -- the first answer: staff compare in the order received
      UNIQUE (request_id, supplier_id)
    );
    CREATE INDEX supplier_quotes_supplier ON supplier_quotes (supplier_id, request_id);

    CREATE TABLE supplier_quote_lines (
      quote_id TEXT NOT NULL REFERENCES supplier_quotes(id),
      item_id TEXT NOT NULL REFERENCES quote_items(id),
      unit_price INTEGER NOT NULL,
      line_total INTEGER NOT NULL,
      PRIMARY KEY (quote_id, item_id)
    );
  )sql"},
          {"procurement.2", platform::version_column_sql("catalogs") + platform::version_column_sql("products")}};
}

}  // namespace dv::procurement
