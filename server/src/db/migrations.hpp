#pragma once
// Ordered schema steps. Each module contributes its steps to the one list
// in schema.cpp; a step runs once and is remembered by name.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace dv::db {

struct Migration {
  std::string name;  // unique and stable, e.g. "auth.1"
  std::string sql;   // fixed schema text
};

const std::vector<Migration>& all_migrations();  // schema.cpp
void migrate(Connection& db, const std::vector<Migration>& steps);

// The data directory's database, created when missing (the directory then
// readable by its owner only), as it is: not yet brought up to the schema.
std::unique_ptr<Database> open_unmigrated(const std::filesystem::path& data_dir);
// The same, brought up to the current schema.
std::unique_ptr<Database> open(const std::filesystem::path& data_dir);

}  // namespace dv::db
