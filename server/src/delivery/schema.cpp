/*
 * Gives the delivery tables as named SQL steps, from orders, history and notes to the search index
 * and the list totals. Code that changes an order writes to delivery_orders alone: triggers bring
 * the search index and both tally tables up to date within the same statement. Deleting an order
 * sets deleted_at, and the list indexes and tallies cover only rows where it is NULL. The steps
 * build on each other: delivery.2 drops and remakes indexes of delivery.1, and delivery.4 fills
 * search and tallies from the existing orders before creating the triggers that keep them.
 */
#include "delivery/schema.hpp"

#include "platform/edit_versions.hpp"

namespace dv::delivery {

// An update takes 1 from the tally row of the old values and adds 1 to that of the new. Taking a
// car order is two updates: the status moves its count from (available, no driver) to (taken, no
// driver), then driver_id moves it to (taken, has driver) and adds 1 to the driver's own tally. A
// soft delete only subtracts, and a row may stay at 0. COALESCE turns a NULL report into 0, as
// `reported` cannot be NULL. The search table stores no text of its own, so its triggers must hand
// back the old values to remove an entry.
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
          {"delivery.3", platform::version_column_sql("delivery_categories")},
          {"delivery.4", R"sql(
    -- Each list's filter and order as an index of live orders, so a page
    -- walks the index it pages by instead of sorting what it matches.
    CREATE INDEX delivery_orders_organization_status ON delivery_orders (organization_id, status, number)
      WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_driver_live ON delivery_orders (driver_id, number) WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_driver_status ON delivery_orders (driver_id, status, number)
      WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_unclaimed ON delivery_orders (number)
      WHERE deleted_at IS NULL AND status = 'available' AND driver_id IS NULL;
    CREATE INDEX delivery_orders_unclaimed_category ON delivery_orders (category, number)
      WHERE deleted_at IS NULL AND status = 'available' AND driver_id IS NULL;
    CREATE INDEX delivery_orders_reported ON delivery_orders (number)
      WHERE deleted_at IS NULL AND driver_report <> '';
    CREATE INDEX delivery_orders_recipient_phone ON delivery_orders (recipient_phone);

    -- The recipient's name and phone in three-character pieces, so a search
    -- for part of either reads the index instead of every order.
    CREATE VIRTUAL TABLE delivery_order_search USING fts5(recipient_name, recipient_phone,
      content = 'delivery_orders', tokenize = 'trigram');
    INSERT INTO delivery_order_search (delivery_order_search) VALUES ('rebuild');
    CREATE TRIGGER delivery_search_insert AFTER INSERT ON delivery_orders BEGIN
      INSERT INTO delivery_order_search (rowid, recipient_name, recipient_phone)
      VALUES (new.rowid, new.recipient_name, new.recipient_phone);
    END;
    CREATE TRIGGER delivery_search_delete AFTER DELETE ON delivery_orders BEGIN
      INSERT INTO delivery_order_search (delivery_order_search, rowid, recipient_name, recipient_phone)
      VALUES ('delete', old.rowid, old.recipient_name, old.recipient_phone);
    END;
    CREATE TRIGGER delivery_search_update AFTER UPDATE OF recipient_name, recipient_phone ON delivery_orders BEGIN
      INSERT INTO delivery_order_search (delivery_order_search, rowid, recipient_name, recipient_phone)
      VALUES ('delete', old.rowid, old.recipient_name, old.recipient_phone);
      INSERT INTO delivery_order_search (rowid, recipient_name, recipient_phone)
      VALUES (new.rowid, new.recipient_name, new.recipient_phone);
    END;

    -- The lists' totals, kept by the same statements that change an order:
    -- live orders by everything a list filters on but a driver.
    CREATE TABLE delivery_order_tallies (
      organization_id TEXT NOT NULL,
      status TEXT NOT NULL,
      category TEXT NOT NULL,
      has_driver INTEGER NOT NULL,
      reported INTEGER NOT NULL,
      n INTEGER NOT NULL,
      PRIMARY KEY (organization_id, status, category, has_driver, reported)
    ) WITHOUT ROWID;
    INSERT INTO delivery_order_tallies
    SELECT organization_id, status, category, driver_id IS NOT NULL, COALESCE(driver_report <> '', 0), count(*)
    FROM delivery_orders WHERE deleted_at IS NULL GROUP BY 1, 2, 3, 4, 5;
    -- And a driver's own by status.
    CREATE TABLE delivery_driver_tallies (
      driver_id TEXT NOT NULL,
      status TEXT NOT NULL,
      n INTEGER NOT NULL,
      PRIMARY KEY (driver_id, status)
    ) WITHOUT ROWID;
    INSERT INTO delivery_driver_tallies
    SELECT driver_id, status, count(*) FROM delivery_orders
    WHERE deleted_at IS NULL AND driver_id IS NOT NULL GROUP BY 1, 2;

    CREATE TRIGGER delivery_tally_insert AFTER INSERT ON delivery_orders WHEN new.deleted_at IS NULL BEGIN
      INSERT INTO delivery_order_tallies
      VALUES (new.organization_id, new.status, new.category, new.driver_id IS NOT NULL,
              COALESCE(new.driver_report <> '', 0), 1)
      ON CONFLICT DO UPDATE SET n = n + 1;
      INSERT INTO delivery_driver_tallies SELECT new.driver_id, new.status, 1 WHERE new.driver_id IS NOT NULL
      ON CONFLICT DO UPDATE SET n = n + 1;
    END;
    CREATE TRIGGER delivery_tally_delete AFTER DELETE ON delivery_orders WHEN old.deleted_at IS NULL BEGIN
      UPDATE delivery_order_tallies SET n = n - 1
      WHERE organization_id = old.organization_id AND status = old.status AND category = old.category
        AND has_driver = (old.driver_id IS NOT NULL) AND reported = COALESCE(old.driver_report <> '', 0);
      UPDATE delivery_driver_tallies SET n = n - 1 WHERE driver_id = old.driver_id AND status = old.status;
    END;
    CREATE TRIGGER delivery_tally_update
    AFTER UPDATE OF organization_id, status, category, driver_id, driver_report, deleted_at ON delivery_orders BEGIN
      UPDATE delivery_order_tallies SET n = n - 1
      WHERE old.deleted_at IS NULL AND organization_id = old.organization_id AND status = old.status
        AND category = old.category AND has_driver = (old.driver_id IS NOT NULL)
        AND reported = COALESCE(old.driver_report <> '', 0);
      INSERT INTO delivery_order_tallies
      SELECT new.organization_id, new.status, new.category, new.driver_id IS NOT NULL,
             COALESCE(new.driver_report <> '', 0), 1
      WHERE new.deleted_at IS NULL
      ON CONFLICT DO UPDATE SET n = n + 1;
      UPDATE delivery_driver_tallies SET n = n - 1
      WHERE old.deleted_at IS NULL AND driver_id = old.driver_id AND status = old.status;
      INSERT INTO delivery_driver_tallies SELECT new.driver_id, new.status, 1
      WHERE new.deleted_at IS NULL AND new.driver_id IS NOT NULL
      ON CONFLICT DO UPDATE SET n = n + 1;
    END;
  )sql"}};
}

}  // namespace dv::delivery
