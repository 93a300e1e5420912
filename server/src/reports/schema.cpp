#include "reports/schema.hpp"

namespace dv::reports {

// For each service: requests made in a range (the platform's months), a
// client's own (its months) and by status (the requests report), each
// holding only the rows its query counts.
std::vector<db::Migration> migrations() {
  return {{"reports.1", R"sql(
    CREATE INDEX delivery_orders_made ON delivery_orders (created_at) WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_made_by ON delivery_orders (organization_id, created_at) WHERE deleted_at IS NULL;
    CREATE INDEX delivery_orders_made_as ON delivery_orders (status, created_at)
      WHERE solution_id IS NULL AND deleted_at IS NULL;
    CREATE INDEX rentals_made ON rentals (created_at);
    CREATE INDEX rentals_made_by ON rentals (organization_id, created_at);
    CREATE INDEX rentals_made_as ON rentals (status, created_at);
    CREATE INDEX fleet_requests_made ON fleet_requests (created_at);
    CREATE INDEX fleet_requests_made_by ON fleet_requests (organization_id, created_at);
    CREATE INDEX fleet_requests_made_as ON fleet_requests (status, created_at);
    CREATE INDEX quote_requests_made ON quote_requests (created_at);
    CREATE INDEX quote_requests_made_by ON quote_requests (organization_id, created_at) WHERE solution_id IS NULL;
    CREATE INDEX quote_requests_made_as ON quote_requests (status, created_at) WHERE solution_id IS NULL;
    CREATE INDEX solutions_made ON solutions (created_at);
    CREATE INDEX solutions_made_by ON solutions (organization_id, created_at);
    CREATE INDEX solutions_made_as ON solutions (status, created_at);
  )sql"}};
}

}  // namespace dv::reports
