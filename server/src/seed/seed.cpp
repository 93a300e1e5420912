#include "seed/seed.hpp"

namespace dv::seed {

bool run(db::Connection& db, const Demo& demo) {
  if (db.query("SELECT 1 FROM users LIMIT 1").step()) {
    demo.out << "The database already holds accounts; demo data not added.\n";
    return false;
  }
  db::Transaction transaction(db);
  accounts(db, demo);
  states(db, demo);
  content(db, demo);
  notifications(db, demo);
  money(db, demo);
  delivery(db, demo);
  vehicles(db, demo);
  rentals(db, demo);
  procurement(db, demo);
  fleet(db, demo);
  solutions(db, demo);
  people(db, demo);
  history(db, demo);
  // The demo's files came with records made days and months ago; dated now,
  // they would count as their owners' uploads of the last hour.
  db.run("UPDATE files SET created_at = created_at - 24 * 60 * 60");
  transaction.commit();
  return true;
}

}  // namespace dv::seed
