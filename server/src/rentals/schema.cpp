/*
 * Gives the booking tables as two SQL steps. The first creates bookings, their history and staff
 * notes, with indexes for the lists, the overlap check and the unpaid sweep. The second adds
 * counters by status, which list_sql sums for staff instead of counting bookings. The CHECK
 * clauses hold the statuses, the units, a positive duration and an end after the start, whatever
 * the handlers do, so a new status or unit needs a further step that changes them.
 */
#include "rentals/schema.hpp"

namespace dv::rentals {

// The order matters: the second step fills its counters from the first one's table. Triggers then
// keep them: cancelling one of 5 requested bookings with 2 cancelled leaves 4 and 3. The insert
// with ON CONFLICT is needed because a status no booking has had yet has no counter row. SQLite
// uses a partial index only when the query's conditions imply the index's own, so the status list
// in rentals_holding has to match vehicle_held.
std::vector<db::Migration> migrations() {
  // Money in whole cents, fixed at booking; times unix seconds, the
  // interval [start_at, end_at). A company vehicle's booking has no
  // commission or net: the company keeps the total.
  return {{"rentals.1", R"sql(
    CREATE TABLE rentals (
      id TEXT PRIMARY KEY,
      number INTEGER NOT NULL UNIQUE,
      vehicle_id TEXT NOT NULL REFERENCES vehicles(id),
      organization_id TEXT NOT NULL REFERENCES users(id),
      status TEXT NOT NULL CHECK (status IN ('requested', 'confirmed', 'active', 'completed', 'cancelled')),
      unit TEXT NOT NULL CHECK (unit IN ('hour', 'day', 'month')),
      duration INTEGER NOT NULL CHECK (duration > 0),
      start_at INTEGER NOT NULL,
      end_at INTEGER NOT NULL CHECK (end_at > start_at),
      with_driver INTEGER NOT NULL DEFAULT 0,
      notes TEXT,
      total INTEGER NOT NULL,
      commission_percent REAL,   -- the rental commission when booked
      commission INTEGER,
      net INTEGER,
      currency TEXT NOT NULL DEFAULT 'SDG',
      pay_by INTEGER,            -- the charge's deadline; NULL: nothing to pay here
      fleet_request_id TEXT,     -- the fleet contract that booked it
      created_by TEXT NOT NULL REFERENCES users(id),
      created_at INTEGER NOT NULL
    );
    CREATE INDEX rentals_number ON rentals (number);
    CREATE INDEX rentals_status ON rentals (status, number);
    CREATE INDEX rentals_organization ON rentals (organization_id, number);
    CREATE INDEX rentals_vehicle ON rentals (vehicle_id, number);
    -- Only bookings that hold their vehicle take part in the overlap check.
    CREATE INDEX rentals_holding ON rentals (vehicle_id, start_at, end_at)
      WHERE status IN ('requested', 'confirmed', 'active');
    CREATE INDEX rentals_unpaid ON rentals (pay_by) WHERE status = 'requested';
    CREATE INDEX rentals_fleet ON rentals (fleet_request_id) WHERE fleet_request_id IS NOT NULL;

    CREATE TABLE rental_history (
      id INTEGER PRIMARY KEY,
      rental_id TEXT NOT NULL REFERENCES rentals(id),
      at INTEGER NOT NULL,
      status TEXT NOT NULL,
      reason TEXT,
      actor_id TEXT REFERENCES users(id)  -- NULL: the platform (an unpaid booking's deadline)
    );
    CREATE INDEX rental_history_rental ON rental_history (rental_id, id);

    CREATE TABLE rental_notes (
      id INTEGER PRIMARY KEY,
      rental_id TEXT NOT NULL REFERENCES rentals(id),
      author_id TEXT NOT NULL REFERENCES users(id),
      at INTEGER NOT NULL,
      body TEXT NOT NULL
    );
    CREATE INDEX rental_notes_rental ON rental_notes (rental_id, id);
  )sql"},
          {"rentals.2", R"sql(
    -- The staff list's totals by status, kept by the statements that change
    -- a booking, so a page never counts the table.
    CREATE TABLE rental_tallies (status TEXT PRIMARY KEY, n INTEGER NOT NULL) WITHOUT ROWID;
    INSERT INTO rental_tallies SELECT status, count(*) FROM rentals GROUP BY status;
    CREATE TRIGGER rental_tally_insert AFTER INSERT ON rentals BEGIN
      INSERT INTO rental_tallies VALUES (new.status, 1) ON CONFLICT DO UPDATE SET n = n + 1;
    END;
    CREATE TRIGGER rental_tally_delete AFTER DELETE ON rentals BEGIN
      UPDATE rental_tallies SET n = n - 1 WHERE status = old.status;
    END;
    CREATE TRIGGER rental_tally_update AFTER UPDATE OF status ON rentals BEGIN
      UPDATE rental_tallies SET n = n - 1 WHERE status = old.status;
      INSERT INTO rental_tallies VALUES (new.status, 1) ON CONFLICT DO UPDATE SET n = n + 1;
    END;
  )sql"}};
}

}  // namespace dv::rentals
