/*
 * Lists and adds notes in whichever table the caller's NotesTable names. Both paths read through
 * the same select, so a new note comes back in the shape the list gives.
 */
#include "platform/staff_notes.hpp"

#include "auth/secrets.hpp"

namespace dv::platform {
namespace {

using Json = nlohmann::json;

// `which` is raw SQL with one placeholder for the caller to bind. The inner join leaves out a note
// whose author has no users row.
std::string select_notes(const NotesTable& notes, std::string_view which) {
  return "SELECT n.id, u.name, strftime('%Y-%m-%dT%H:%M:%SZ', n.at, 'unixepoch'), n.body FROM " +
         std::string(notes.table) + " n JOIN users u ON u.id = n.author_id WHERE " + std::string(which) +
         " ORDER BY n.id";
}

Json note_json(const db::Statement& row) {
  return {{"id", row.integer(0)}, {"author", row.text(1)}, {"at", row.text(2)}, {"body", row.text(3)}};
}

}  // namespace

Json staff_notes(db::Connection& db, const NotesTable& notes, const std::string& subject_id) {
  auto rows = db.query(select_notes(notes, "n." + std::string(notes.subject_column) + " = ?"), subject_id);
  Json list = Json::array();
  while (rows.step()) list.push_back(note_json(rows));
  return list;
}

Json add_staff_note(db::Connection& db, const NotesTable& notes, const std::string& subject_id,
                    const std::string& author_id, const std::string& body) {
  db.run("INSERT INTO " + std::string(notes.table) + " (" + std::string(notes.subject_column) +
             ", author_id, at, body) VALUES (?, ?, ?, ?)",
         subject_id, author_id, auth::unix_now(), body);
  // Finds the row just written, so id has to be the rowid and no other insert may come between.
  auto row = db.query(select_notes(notes, "n.id = ?"), db.last_insert_rowid());
  row.step();
  return note_json(row);
}

}  // namespace dv::platform
