/*
 * Builds the table that describes stored files; the bytes themselves lie on disk under the row's
 * id.
 */
#include "files/schema.hpp"

namespace dv::files {

std::vector<db::Migration> migrations() {
  return {{"files.1", R"sql(
    CREATE TABLE files (
      id TEXT PRIMARY KEY,
      owner_id TEXT NOT NULL REFERENCES users(id),
      purpose TEXT NOT NULL,
      content_type TEXT NOT NULL,
      size INTEGER NOT NULL,
      created_at INTEGER NOT NULL
    );
  )sql"}};
}

}  // namespace dv::files
