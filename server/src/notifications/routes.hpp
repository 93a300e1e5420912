#pragma once
#include "http/router.hpp"

namespace dv::notifications {

// GET /notifications, POST /notifications/{id}/read, POST /notifications/read-all
void register_routes(http::Router& router);

}  // namespace dv::notifications
