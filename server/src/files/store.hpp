#pragma once
// Stored files: the bytes under the data directory, named only by the id
// the server made, and a row saying whose they are and what they are.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::files {

struct StoredFile {
  std::string id;
  std::string owner_id;
  std::string purpose;
  std::string content_type;
  std::int64_t size = 0;
};

StoredFile store_file(db::Connection& db, const std::filesystem::path& data_dir, const std::string& owner_id,
                      std::string_view purpose, std::string_view content_type, std::string_view bytes);

std::optional<StoredFile> find_file(db::Connection& db, const std::string& id);

std::filesystem::path file_path(const std::filesystem::path& data_dir, const std::string& id);

// Forgets the files a user uploaded, but for the receipts and delivery
// photos that records of others keep, and gives their ids; the bytes go with
// remove_bytes() once the forgetting is committed.
std::vector<std::string> forget_files_of(db::Connection& db, const std::string& owner_id);
void remove_bytes(const std::filesystem::path& data_dir, const std::vector<std::string>& ids);

// An upload is taken up by a record that names it in a column ending in
// "file_id", whichever area's table it is. One that none names a day after
// it came (never taken up, or replaced since) is forgotten by a due job.
inline constexpr std::int64_t unused_file_seconds = 24 * 60 * 60;
// Forgets the files stored at or before `cutoff` that no record names, and
// gives their ids for remove_bytes().
std::vector<std::string> forget_unused(db::Connection& db, std::int64_t cutoff);

// The uploader and staff see a file. An area that hands the files of one
// purpose to someone else (a receipt to its payer, a delivery photo to the
// order's client) registers who else, once at start. Several areas may
// share a purpose (an attachment): whoever any of them lets in sees it.
using Viewer = std::function<bool(db::Connection& db, const auth::User& user, const StoredFile& file)>;
void let_see(std::string_view purpose, Viewer viewer);
bool may_see(db::Connection& db, const auth::User& user, const StoredFile& file);

}  // namespace dv::files
