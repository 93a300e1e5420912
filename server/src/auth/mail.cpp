/*
 * Writes messages to the outbox table and prints them back in id order, with a greeting that
 * depends on the locale.
 */
#include "auth/mail.hpp"

#include "http/log.hpp"

namespace dv::auth {

// Every locale other than "en" gets the Arabic greeting.
std::string greeting(const std::string& name, const std::string& locale) {
  return locale == "en" ? "Hello " + name + "," : "مرحبًا " + name + "،";
}

void send_mail(db::Connection& db, const std::optional<std::string>& user_id, const Mail& mail) {
  db.run("INSERT INTO outbox (user_id, to_email, subject, body) VALUES (?, ?, ?, ?)", user_id, mail.to, mail.subject,
         mail.body);
  // The row id is read right after the insert, before another insert on this connection can change
  // it.
  log::info("mail " + std::to_string(db.last_insert_rowid()) + " to " + mail.to + ": " + mail.subject +
            " (read it with: dunvelo-server --data DIR --outbox)");
}

void print_outbox(db::Connection& db, std::ostream& out) {
  auto row = db.query("SELECT id, created_at, to_email, subject, body FROM outbox ORDER BY id");
  while (row.step()) {
    out << "#" << row.integer(0) << "  " << row.text(1) << "\nTo: " << row.text(2) << "\nSubject: " << row.text(3)
        << "\n\n"
        << row.text(4) << "\n\n";
  }
}

}  // namespace dv::auth
