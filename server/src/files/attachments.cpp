/*
 * Checks the file a request names and registers who may open it later.
 */
#include "files/attachments.hpp"

#include "files/store.hpp"
#include "http/error.hpp"

namespace dv::files {

void check_attachment(db::Connection& db, const auth::User& user, const std::string& file_id) {
  const auto file = find_file(db, file_id);
  bool fits = file && file->purpose == attachment_purpose;
  if (fits && file->owner_id != user.id) fits = auth::is_staff(user) && uploaded_by_staff(db, *file);
  // A missing file, a wrong purpose and a foreign owner end in the same refusal, so the answer
  // does not tell which ids exist.
  if (!fits) http::refuse_field("attachment_file_id", "invalid_value");
}

bool uploaded_by_staff(db::Connection& db, const StoredFile& file) {
  return db.query("SELECT 1 FROM users WHERE id = ? AND role IN ('admin', 'employee')", file.owner_id).step();
}

void let_requester_see_attachments(std::string_view table) {
  // The table name is joined in because a placeholder can stand only for a value.
  const std::string sql =
      "SELECT 1 FROM " + std::string(table) + " WHERE attachment_file_id = ? AND organization_id = ?";
  let_see(attachment_purpose, [sql](db::Connection& db, const auth::User& user, const StoredFile& file) {
    return user.role == "organization" && db.query(sql, file.id, user.id).step();
  });
}

}  // namespace dv::files
