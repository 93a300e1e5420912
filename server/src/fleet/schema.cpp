/*
 * Lays out the tables behind fleet requests. A request row carries the status, the dates and the
 * offer's total; the vehicles offered and the log of status changes sit in tables of their own,
 * tied to it by request_id, so the request row has to be written before them.
 */
#include "fleet/schema.hpp"

namespace dv::fleet {

// Days stored as "YYYY-MM-DD" sort correctly as text: '2025-02-09' comes before '2025-02-10'. The
// currency CHECK lets NULL through, which is what allows a request without an offer. In
// fleet_matches the key is the position, not the vehicle, so a second vehicle at position 1 of one
// request is refused.
std::vector<db::Migration> migrations() {
  // Dates are the Khartoum days of use, "YYYY-MM-DD", both included; money
  // in whole cents. The offer (currency, quoted_total, matches) is absent
  // until staff send one and kept once answered.
  return {{"fleet.1", R"sql(
    CREATE TABLE fleet_requests (
      id TEXT PRIMARY KEY,
      number INTEGER NOT NULL UNIQUE,
      organization_id TEXT NOT NULL REFERENCES users(id),
      status TEXT NOT NULL
        CHECK (status IN ('pending', 'processing', 'found', 'not_found', 'approved', 'rejected')),
      vehicle_type TEXT NOT NULL,
      vehicle_count INTEGER NOT NULL CHECK (vehicle_count > 0),
      start_date TEXT NOT NULL,
      end_date TEXT NOT NULL,
      location TEXT NOT NULL,
      with_driver INTEGER NOT NULL DEFAULT 0,
      requirements TEXT,
      attachment_file_id TEXT,   -- no reference: a file may be forgotten with its uploader's account
      currency TEXT CHECK (currency IN ('SDG', 'USD')),
      quoted_total INTEGER,
      created_by TEXT NOT NULL REFERENCES users(id),
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX fleet_requests_status ON fleet_requests (status, number);
    CREATE INDEX fleet_requests_organization ON fleet_requests (organization_id, number);
    CREATE INDEX fleet_requests_attachment ON fleet_requests (attachment_file_id)
      WHERE attachment_file_id IS NOT NULL;

    -- The current offer, one row per vehicle in the order offered.
    CREATE TABLE fleet_matches (
      request_id TEXT NOT NULL REFERENCES fleet_requests(id),
      position INTEGER NOT NULL,
      vehicle_id TEXT NOT NULL REFERENCES vehicles(id),
      unit TEXT NOT NULL CHECK (unit IN ('day', 'month')),
      price INTEGER NOT NULL CHECK (price > 0),
      PRIMARY KEY (request_id, position)
    );

    CREATE TABLE fleet_history (
      id INTEGER PRIMARY KEY,
      request_id TEXT NOT NULL REFERENCES fleet_requests(id),
      at INTEGER NOT NULL,
      status TEXT NOT NULL,
      reason TEXT,
      actor_id TEXT REFERENCES users(id)
    );
    CREATE INDEX fleet_history_request ON fleet_history (request_id, id);
  )sql"}};
}

}  // namespace dv::fleet
