#pragma once
// The rule set of every request body, one function per body.
#include <string_view>

#include "rules/rules.hpp"

namespace dv::rules::bodies {

// Sign-in and account
const Body& login();             // POST /auth/login
const Body& refresh();           // POST /auth/refresh, /auth/logout
const Body& password_forgot();   // POST /auth/password/forgot
const Body& password_reset();    // POST /auth/password/reset
const Body& email_verify();      // POST /auth/email/verify
const Body& profile();           // PATCH /me
const Body& password_change();   // POST /me/password
const Body& two_step_setup();    // POST /me/two-step/setup
const Body& two_step_enable();   // POST /me/two-step/enable
const Body& two_step_disable();  // POST /me/two-step/disable
const Body& account_delete();    // DELETE /me

// Users administration
const Body& user_create();  // POST /users
const Body& user_change();  // PATCH /users/{id}

// Registration: multipart form bodies, every value a text.
const Body& register_organization();     // POST /auth/register/organization
const Body& register_vehicle_partner();  // POST /auth/register/vehicle-partner
const Body& register_driver();           // POST /auth/register/driver
const Body& register_supplier();         // POST /auth/register/supplier
// The body of /auth/register/{kind}; nullptr for a kind that does not exist.
const Body* registration(std::string_view kind);

// Delivery orders
const Body& delivery_estimate();  // POST /public/delivery-estimate
const Body& delivery_order();     // POST /delivery-orders, POST /solution-requests/{id}/delivery-orders
const Body& delivery_draft();     // POST /public/drafts

// Vehicles and bookings
const Body& vehicle();           // POST /vehicles, PATCH /vehicles/{id}
const Body& vehicle_approval();  // POST /vehicles/{id}/approve
const Body& booking();           // POST /rentals

// Corporate fleet
const Body& fleet_request();  // POST /fleet-requests
const Body& fleet_offer();    // POST /fleet-requests/{id}/matches

// Procurement
const Body& catalog();         // PATCH /catalogs/{id}
const Body& product();         // POST /products, PATCH /products/{id}
const Body& quote_request();   // POST /quote-requests, POST /solution-requests/{id}/quote-requests
const Body& supplier_quote();  // PUT /quote-requests/{id}/my-quote

// Solutions and payouts
const Body& solution_request();  // POST /solution-requests
const Body& solution_offer();    // POST /solution-requests/{id}/offer
const Body& payout();            // POST /payouts

// Public contact form
const Body& contact_message();  // POST /public/contact

// Platform settings
const Body& settings();         // every general setting (--setting, the values GET /settings shows)
const Body& settings_change();  // PUT /settings: the settings and the version they were read at
const Body& delivery_rates();   // PUT /settings/delivery-categories/{code}
const Body& bank_account();     // POST /settings/bank-accounts, PUT /settings/bank-accounts/{id}
const Body& state();            // POST /settings/states, PUT /settings/states/{id}
const Body& city();             // POST /settings/cities, PUT /settings/cities/{id}

// Site content
const Body& site_page();        // PUT /content/pages/{slug}
const Body& team_member();      // POST /content/team, PUT /content/team/{id}
const Body& faq();              // POST /content/faqs, PUT /content/faqs/{id}
const Body& contact_details();  // PUT /content/contacts

// Reports: the query keys of GET /reports/{name} (`from`, `to`, `format`).
const Body& report_query();

// Record actions. Their limits are those of the screens that send them.
const Body& empty();   // POST /vehicles/{id}/pause|resume, /fleet-requests/{id}/reject,
                       // /quote-requests/{id}/close, /solution-requests/{id}/decline
const Body& note();    // POST /delivery-orders/{id}/notes, POST /rentals/{id}/notes
const Body& reason();  // POST /payments/{id}/reject
// Staff decisions on a record, with the version it was shown at.
const Body& decision();           // POST /users/{id}/approve
const Body& reasoned_decision();  // POST /vehicles/{id}/reject, /users/{id}/reject, /users/{id}/suspend
const Body& optional_reason();    // POST /delivery-orders/{id}/release|cancel, POST /rentals/{id}/cancel
const Body& order_status();       // POST /delivery-orders/{id}/status (multipart; the `proof` file is not a field)
const Body& order_assign();       // POST /delivery-orders/{id}/assign
const Body& order_report();       // POST /delivery-orders/{id}/report
const Body& rental_status();      // POST /rentals/{id}/status
const Body& fleet_status();       // POST /fleet-requests/{id}/status
const Body& fleet_approve();      // POST /fleet-requests/{id}/approve
const Body& quote_send();         // POST /quote-requests/{id}/send
const Body& quote_award();        // POST /quote-requests/{id}/award
const Body& solution_status();    // POST /solution-requests/{id}/status
const Body& solution_accept();    // POST /solution-requests/{id}/accept
const Body& receipt_upload();     // POST /charges/{id}/payments (multipart; the `receipt` file is not a field)
const Body& payment_confirm();    // POST /payments/{id}/confirm
const Body& payment_refund();     // POST /payments/{id}/refunds

}  // namespace dv::rules::bodies
