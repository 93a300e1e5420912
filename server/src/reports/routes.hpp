#pragma once
#include "http/router.hpp"

namespace dv::reports {

// Staff reports over Khartoum days (/reports/{name}, as JSON or CSV) and the
// audit log (/audit-log). Rules: docs/reports.md.
void register_routes(http::Router& router);

}  // namespace dv::reports
