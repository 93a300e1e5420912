/*
 * Supplies the database schema for solutions as one migration: the current state of each solution
 * in one table, and a history of statuses in a second that points back to it. The script also
 * indexes delivery_orders and quote_requests, so those tables, with their solution_id and number
 * columns, must exist before it runs.
 */
#include "solutions/schema.hpp"

namespace dv::solutions {

// The CHECK on currency still admits NULL, since SQLite rejects a row only when the check is
// false, so a solution can be stored before it has an offer. The partial indexes hold only rows
// whose reference is set.
std::vector<db::Migration> migrations() {
  // The offer in whole cents; times unix seconds. The attachment carries no
  // reference: a file may be forgotten with its uploader's account.
  return {{"solutions.1", R"sql(
    CREATE TABLE solutions (
      id TEXT PRIMARY KEY,
      number INTEGER NOT NULL UNIQUE,
      organization_id TEXT NOT NULL REFERENCES users(id),
      status TEXT NOT NULL CHECK (status IN ('submitted', 'pricing', 'offered', 'accepted', 'declined',
        'payment_confirmed', 'in_progress', 'completed')),
      description TEXT NOT NULL,
      destination_city_id TEXT NOT NULL REFERENCES cities(id),
      needed_by TEXT,
      attachment_file_id TEXT,
      offer_amount INTEGER,  -- NULL until offered; kept after a decline
      currency TEXT CHECK (currency IN ('SDG', 'USD')),
      offer_note TEXT,
      created_by TEXT NOT NULL REFERENCES users(id),
      created_at INTEGER NOT NULL,
      updated_at INTEGER NOT NULL
    );
    CREATE INDEX solutions_status ON solutions (status, number);
    CREATE INDEX solutions_organization ON solutions (organization_id, number);
    CREATE INDEX solutions_attachment ON solutions (attachment_file_id) WHERE attachment_file_id IS NOT NULL;

    CREATE TABLE solution_history (
      id INTEGER PRIMARY KEY,
      solution_id TEXT NOT NULL REFERENCES solutions(id),
      at INTEGER NOT NULL,
      status TEXT NOT NULL,
      reason TEXT,
      actor_id TEXT REFERENCES users(id)
    );
    CREATE INDEX solution_history_solution ON solution_history (solution_id, id);

    -- A solution's detail lists its shipments and quote requests.
    CREATE INDEX delivery_orders_solution ON delivery_orders (solution_id, number) WHERE solution_id IS NOT NULL;
    CREATE INDEX quote_requests_solution ON quote_requests (solution_id, number) WHERE solution_id IS NOT NULL;
  )sql"}};
}

}  // namespace dv::solutions
