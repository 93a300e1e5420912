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

// The uploader and staff see a file. An area that hands the files of one
// purpose to someone else (a receipt to its payer, a delivery photo to the
// order's client) registers who else, once at start. Several areas may
// share a purpose (an attachment): whoever any of them lets in sees it.
using Viewer = std::function<bool(db::Connection& db, const auth::User& user, const StoredFile& file)>;
void let_see(std::string_view purpose, Viewer viewer);
bool may_see(db::Connection& db, const auth::User& user, const StoredFile& file);

}  // namespace dv::files
