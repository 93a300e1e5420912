#include "reports/schema.hpp"

namespace dv::reports {

// For each service: requests made in a range with their status, read from
// the index alone (the platform's months, the requests report), and a
// client's own (its months), each holding only the rows its query counts.
std::vector<db::Migration> migrations() {
  return {{"reports.1", R"sql(
    CREATE INDEX delivery_orders_made ON delivery_orders (created_at, status, solution_id) WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_made_by ON delivery_orders (organization_id, created_at) WHERE deleted_at IS NULL;
    CREATE INDEX rentals_made ON rentals (created_at, status);
    CREATE INDEX rentals_made_by ON rentals (organization_id, created_at);
    CREATE INDEX fleet_requests_made ON fleet_requests (created_at, status);
    CREATE INDEX fleet_requests_made_by ON fleet_requests (organization_id, created_at);
    CREATE INDEX quote_requests_made ON quote_requests (created_at, status, solution_id);
    CREATE INDEX quote_requests_made_by ON quote_requests (organization_id, created_at) WHERE solution_id IS NULL;
    CREATE INDEX solutions_made ON solutions (created_at, status);
    CREATE INDEX solutions_made_by ON solutions (organization_id, created_at);
  )sql"}};
}

}  // namespace dv::reports
