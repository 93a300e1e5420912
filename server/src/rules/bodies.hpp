#pragma once
// The rule set of every request body, one function per body.
#include "rules/rules.hpp"

namespace dv::rules::bodies {

// Sign-in and account
const Body& login();            // POST /auth/login
const Body& refresh();          // POST /auth/refresh, /auth/logout
const Body& password_forgot();  // POST /auth/password/forgot
const Body& password_reset();   // POST /auth/password/reset
const Body& email_verify();     // POST /auth/email/verify
const Body& profile();          // PATCH /me
const Body& password_change();  // POST /me/password
const Body& two_step_setup();   // POST /me/two-step/setup
const Body& two_step_enable();  // POST /me/two-step/enable
const Body& two_step_disable(); // POST /me/two-step/disable
const Body& account_delete();   // DELETE /me

// Every other body of the platform is declared here too, as the rules
// module grows (delivery orders, vehicles, bookings, fleet, quotes,
// solutions, payments, users, content, settings, reports ...).

}  // namespace dv::rules::bodies
