#pragma once
// Demo data for an empty database. run() calls every area's seed function
// in order; each adds its records and prints what a demo needs to know.
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace dv::seed {

struct Demo {
  std::filesystem::path data_dir;
  std::ostream& out;
};

// Seeds and gives true, or gives false when the database already holds accounts.
bool run(db::Connection& db, const Demo& demo);

// The stored password hash of a demo account (empty when there is none), so
// further accounts share the demo password without hashing it again.
std::string password_hash_of(db::Connection& db, std::string_view email);

// Area seed functions, called by run() in this order.
void accounts(db::Connection& db, const Demo& demo);       // accounts.cpp
void states(db::Connection& db, const Demo& demo);         // states.cpp
void content(db::Connection& db, const Demo& demo);        // content.cpp
void notifications(db::Connection& db, const Demo& demo);  // notifications.cpp, needs the accounts
void money(db::Connection& db, const Demo& demo);          // money.cpp: settings, bank accounts
void delivery(db::Connection& db, const Demo& demo);       // delivery.cpp: drivers, orders, their charges and earnings
void vehicles(db::Connection& db, const Demo& demo);       // vehicles.cpp: every type in every state, with pictures
void rentals(db::Connection& db, const Demo& demo);        // rentals.cpp: bookings in every status, after vehicles
void procurement(db::Connection& db, const Demo& demo);    // procurement.cpp: suppliers, catalogues, quote requests
void fleet(db::Connection& db, const Demo& demo);  // fleet.cpp: contracts in every status, after rentals and money
void solutions(db::Connection& db,
               const Demo& demo);  // solutions.cpp: solutions in every status, after delivery and procurement
void people(db::Connection& db, const Demo& demo);   // people.cpp: accounts in every role and status, none active
void history(db::Connection& db, const Demo& demo);  // history.cpp: six months of finished records and money; last

}  // namespace dv::seed
