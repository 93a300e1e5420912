#pragma once
// Whom the content area tells of a message from the contact form.
#include <string>

#include "db/database.hpp"

namespace dv::content {

// Every active staff member, naming the visitor by name and phone.
void tell_staff_of_message(db::Connection& db, const std::string& name, const std::string& phone);

}  // namespace dv::content
