#pragma once
// The file a client's request may carry beside its text (fleet and solution
// requests): who may attach one, and who opens it besides the uploader and
// staff.
#include <string>
#include <string_view>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "files/store.hpp"

namespace dv::files {

inline constexpr std::string_view attachment_purpose = "attachment";

// 422 VALIDATION attachment_file_id: invalid_value unless the file is an
// attachment the user uploaded; staff entering a request may use a
// colleague's.
void check_attachment(db::Connection& db, const auth::User& user, const std::string& file_id);

// True when a staff member (admin or employee) uploaded the file.
bool uploaded_by_staff(db::Connection& db, const StoredFile& file);

// An attachment opens for the organization of a request in `table` that
// carries it (`attachment_file_id`, `organization_id`). `table` is a code
// constant; call once at start.
void let_requester_see_attachments(std::string_view table);

}  // namespace dv::files
