#pragma once
#include "http/router.hpp"

namespace dv::settings {

// What admins change without a release: /settings (general values),
// /settings/delivery-categories, /settings/bank-accounts, /settings/states,
// /settings/cities. Rules: docs/settings.md.
void register_routes(http::Router& router);

}  // namespace dv::settings
