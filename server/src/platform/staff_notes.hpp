#pragma once
// Notes staff keep on a record, each area in a table of its own shaped
// (id, <subject column>, author_id, at, body). The table and column names
// come from the area's code constants, never from a request.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace dv::platform {

struct NotesTable {
  std::string_view table;           // e.g. "delivery_notes"
  std::string_view subject_column;  // e.g. "order_id"
};

// The record's notes, oldest first: {id, author, at, body}.
nlohmann::json staff_notes(db::Connection& db, const NotesTable& notes, const std::string& subject_id);

// Adds a note (inside the caller's write transaction) and gives it as listed.
nlohmann::json add_staff_note(db::Connection& db, const NotesTable& notes, const std::string& subject_id,
                              const std::string& author_id, const std::string& body);

}  // namespace dv::platform
