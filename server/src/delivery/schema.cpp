#include "delivery/schema.hpp"

#include "platform/edit_versions.hpp"

namespace dv::delivery {

std::vector<db::Migration> migrations() {
  // Money in whole cents; a rate left empty is NULL. Times are unix seconds.
  return {{"delivery.1", R"sql(
    CREATE TABLE delivery_categories (
      code TEXT PRIMARY KEY,
      position INTEGER NOT NULL,
      base_fee INTEGER,
      per_km INTEGER,
      per_kg INTEGER,
      max_weight_kg REAL
    );
    INSERT INTO delivery_categories (code, position) VALUES
      ('motorbike', 1), ('car', 2), ('pickup', 3), ('truck', 4);

    CREATE TABLE delivery_orders (
      id TEXT PRIMARY KEY,
      number INTEGER NOT NULL UNIQUE,
      organization_id TEXT NOT NULL REFERENCES users(id),
      driver_id TEXT REFERENCES users(id),
      status TEXT NOT NULL CHECK (status IN ('pending_payment', 'available', 'taken', 'processing', 'shipped',
                                             'delivered', 'cancelled')),
      category TEXT NOT NULL REFERENCES delivery_categories(code),
      weight_kg REAL NOT NULL,
      content TEXT NOT NULL,
      quantity INTEGER NOT NULL,
      pickup_lat REAL NOT NULL,
      pickup_lng REAL NOT NULL,
      pickup_address TEXT,
      dropoff_lat REAL NOT NULL,
      dropoff_lng REAL NOT NULL,
      dropoff_address TEXT,
      recipient_name TEXT NOT NULL,
      recipient_phone TEXT NOT NULL,
      notes TEXT,
      distance_km REAL NOT NULL,
      fee INTEGER,          -- NULL: a shipment paid within a solution
      driver_net INTEGER,   -- what the driver earned, fixed at delivery
      driver_report TEXT,
      proof_file_id TEXT,  -- no reference: a file may be forgotten with its uploader's account
      solution_id TEXT,
      created_by TEXT NOT NULL REFERENCES users(id),
      created_at INTEGER NOT NULL,
      deleted_at INTEGER
    );
    CREATE INDEX delivery_orders_status ON delivery_orders (status, number);
    CREATE INDEX delivery_orders_organization ON delivery_orders (organization_id, number);
    CREATE INDEX delivery_orders_driver ON delivery_orders (driver_id, status);
    CREATE INDEX delivery_orders_open ON delivery_orders (category, status) WHERE driver_id IS NULL;
    CREATE INDEX delivery_orders_proof ON delivery_orders (proof_file_id) WHERE proof_file_id IS NOT NULL;

    CREATE TABLE delivery_history (
      id INTEGER PRIMARY KEY,
      order_id TEXT NOT NULL REFERENCES delivery_orders(id),
      at INTEGER NOT NULL,
      status TEXT NOT NULL,
      reason TEXT,
      actor_id TEXT REFERENCES users(id)
    );
    CREATE INDEX delivery_history_order ON delivery_history (order_id, id);

    CREATE TABLE delivery_notes (
      id INTEGER PRIMARY KEY,
      order_id TEXT NOT NULL REFERENCES delivery_orders(id),
      author_id TEXT NOT NULL REFERENCES users(id),
      at INTEGER NOT NULL,
      body TEXT NOT NULL
    );
    CREATE INDEX delivery_notes_order ON delivery_notes (order_id, id);

    CREATE TABLE drafts (
      code TEXT PRIMARY KEY,
      kind TEXT NOT NULL,
      data TEXT NOT NULL,
      address TEXT NOT NULL,
      created_at INTEGER NOT NULL,
      expires_at INTEGER NOT NULL
    );
    CREATE INDEX drafts_address ON drafts (address, created_at);
    CREATE INDEX drafts_expiry ON drafts (expires_at);
  )sql"},
          {"delivery.2", R"sql(
    -- Lists only ever read live orders: indexes of those alone, so a count
    -- or a page never touches the rows it leaves out.
    DROP INDEX delivery_orders_status;
    DROP INDEX delivery_orders_organization;
    CREATE INDEX delivery_orders_live ON delivery_orders (number) WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_status ON delivery_orders (status, number) WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_organization ON delivery_orders (organization_id, number) WHERE deleted_at IS NULL;
  )sql"},
          {"delivery.3", platform::version_column_sql("delivery_categories")}};
}

}  // namespace dv::delivery
