#pragma once
// Outgoing e-mail. There is no mail server: every message lands in the
// outbox table, and the log notes it (without its body, which may carry a
// link that works like a password). `dunvelo-server --data DIR --outbox`
// prints the outbox.
#include <optional>
#include <ostream>
#include <string>

#include "db/database.hpp"

namespace dv::auth {

struct Mail {
  std::string to;
  std::string subject;
  std::string body;
};

// The first line of a mail to someone of this name, in "ar" or "en".
std::string greeting(const std::string& name, const std::string& locale);
void send_mail(db::Connection& db, const std::optional<std::string>& user_id, const Mail& mail);
void print_outbox(db::Connection& db, std::ostream& out);

}  // namespace dv::auth
