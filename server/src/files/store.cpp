/*
 * Keeps each stored file as bytes on disk, named by its id, and as a row in the files table, and
 * decides who may see it. store_file() writes the bytes before the row; forget_files_of() and
 * forget_unused() delete rows and return the ids that remove_bytes() needs to clear the disk.
 * Viewing rights beyond owner and staff come from one registry shared by the whole process, which
 * let_see() fills and may_see() reads under a mutex.
 */
#include "files/store.hpp"

#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "auth/secrets.hpp"
#include "db/ids.hpp"

namespace dv::files {

std::filesystem::path file_path(const std::filesystem::path& data_dir, const std::string& id) {
  return data_dir / "files" / id;
}

StoredFile store_file(db::Connection& db, const std::filesystem::path& data_dir, const std::string& owner_id,
                      std::string_view purpose, std::string_view content_type, std::string_view bytes) {
  StoredFile file{db::new_id(), owner_id, std::string(purpose), std::string(content_type),
                  static_cast<std::int64_t>(bytes.size())};
  const auto path = file_path(data_dir, file.id);
  std::filesystem::create_directories(path.parent_path());
  // Written aside and renamed, so a reader never sees half a file.
  const auto partial = path.string() + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out errors still hidden by buffering, such as a full disk, before the rename
    // can give an incomplete file its final name.
    if (!out.flush()) {
      std::filesystem::remove(partial);
      throw std::runtime_error("cannot write stored file " + partial);
    }
  }
  std::filesystem::rename(partial, path);
  // The bytes already have their final name here, so a failed insert must delete them or they
  // would stay without a row.
  try {
    db.run("INSERT INTO files (id, owner_id, purpose, content_type, size, created_at) VALUES (?, ?, ?, ?, ?, ?)",
           file.id, file.owner_id, file.purpose, file.content_type, file.size, auth::unix_now());
  } catch (...) {
    std::filesystem::remove(path);
    throw;
  }
  return file;
}

std::optional<StoredFile> find_file(db::Connection& db, const std::string& id) {
  auto row = db.query("SELECT id, owner_id, purpose, content_type, size FROM files WHERE id = ?", id);
  if (!row.step()) return std::nullopt;
  return StoredFile{row.text(0), row.text(1), row.text(2), row.text(3), row.integer(4)};
}

std::vector<std::string> forget_files_of(db::Connection& db, const std::string& owner_id) {
  std::vector<std::string> ids;
  // Bank receipts and delivery photos are the evidence of payments and
  // deliveries that stay on record with other parties; they outlive the
  // account. So do the site's pictures a staff member put up.
  auto rows = db.query(
      "DELETE FROM files WHERE owner_id = ? AND purpose NOT IN ('receipt', 'delivery_proof', 'content_image') "
      "RETURNING id",
      owner_id);
  while (rows.step()) ids.push_back(rows.text(0));
  return ids;
}

// Call this after the transaction that deleted the rows has committed: a rollback brings rows back
// but not bytes. A file that cannot be removed does not stop the rest.
void remove_bytes(const std::filesystem::path& data_dir, const std::vector<std::string>& ids) {
  for (const auto& id : ids) {
    std::error_code ignored;  // an orphaned file harms no one; the account is gone either way
    std::filesystem::remove(file_path(data_dir, id), ignored);
  }
}

namespace {

// Every column of the schema that names a stored file, as
// "SELECT column FROM table WHERE column IS NOT NULL" joined by UNION.
std::string names_of_files_in_use(db::Connection& db) {
  // The columns are found by name, so a new table is covered as soon as its column ends in
  // "file_id". A reference under another name goes unseen, and forget_unused() would delete files
  // it still needs. The underscore is escaped because LIKE takes a bare one for any character.
  auto columns = db.query(
      "SELECT m.name, c.name FROM sqlite_schema m JOIN pragma_table_info(m.name) c "
      "WHERE m.type = 'table' AND c.name LIKE '%file\\_id' ESCAPE '\\' ORDER BY m.name, c.name");
  std::string sql;
  while (columns.step()) {
    const std::string table = '"' + columns.text(0) + '"';
    const std::string column = '"' + columns.text(1) + '"';
    if (!sql.empty()) sql += " UNION ";
    // The NULL filter is essential: a single NULL in the list would keep NOT IN from ever being
    // true, and no file would be deleted.
    sql += "SELECT " + column + " FROM " + table + " WHERE " + column + " IS NOT NULL";
  }
  return sql;
}

}  // namespace

std::vector<std::string> forget_unused(db::Connection& db, std::int64_t cutoff) {
  const std::string in_use = names_of_files_in_use(db);
  std::string sql = "DELETE FROM files WHERE created_at <= ?";
  // With no such column in the schema, no record can name a file, so age alone decides.
  if (!in_use.empty()) sql += " AND id NOT IN (" + in_use + ")";
  std::vector<std::string> ids;
  auto rows = db.query(sql + " RETURNING id", cutoff);
  while (rows.step()) ids.push_back(rows.text(0));
  return ids;
}

namespace {

struct Viewers {
  std::mutex mutex;
  std::multimap<std::string, Viewer, std::less<>> by_purpose;
};

// Built on the first call, so viewers can be registered in any order at start.
Viewers& viewers() {
  static Viewers registry;
  return registry;
}

}  // namespace

void let_see(std::string_view purpose, Viewer viewer) {
  auto& registry = viewers();
  std::lock_guard lock(registry.mutex);
  registry.by_purpose.emplace(std::string(purpose), std::move(viewer));
}

// One viewer's yes is enough; with none registered for the purpose, only the owner and staff may
// see the file.
bool may_see(db::Connection& db, const auth::User& user, const StoredFile& file) {
  if (user.id == file.owner_id || auth::is_staff(user)) return true;
  std::vector<Viewer> asked;
  {
    // The viewers are copied under the lock and called after it is released, so their queries do
    // not hold up other threads, and a viewer that itself calls may_see() cannot deadlock.
    auto& registry = viewers();
    std::lock_guard lock(registry.mutex);
    const auto [from, to] = registry.by_purpose.equal_range(file.purpose);
    for (auto it = from; it != to; ++it) asked.push_back(it->second);
  }
  for (const auto& viewer : asked)
    if (viewer(db, user, file)) return true;
  return false;
}

}  // namespace dv::files
