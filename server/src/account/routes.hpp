#pragma once
#include "http/router.hpp"

namespace dv::account {

void register_routes(http::Router& router);  // both below

// POST /auth/login, /auth/refresh, /auth/logout, /auth/password/forgot,
// /auth/password/reset, /auth/email/verify
void register_auth_routes(http::Router& router);  // auth_routes.cpp
// GET, PATCH, DELETE /me; POST /me/password, /me/email/resend,
// /me/two-step/setup, /me/two-step/enable, /me/two-step/disable
void register_me_routes(http::Router& router);  // me_routes.cpp

inline void register_routes(http::Router& router) {
  register_auth_routes(router);
  register_me_routes(router);
}

}  // namespace dv::account
