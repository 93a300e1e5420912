/*
 * Applies schema steps in list order, each in one write transaction with the row that records its
 * name, so a failed step leaves neither and the next run starts again from it.
 */
#include "db/migrations.hpp"

namespace dv::db {

void migrate(Connection& db, const std::vector<Migration>& steps) {
  db.execute_script("CREATE TABLE IF NOT EXISTS schema_migrations (name TEXT PRIMARY KEY, applied_at TEXT NOT NULL)");
  for (const auto& step : steps) {
    Transaction transaction(db);
    // Leaving the loop body here rolls the transaction back. Asking under the write lock keeps two
    // processes from both applying a step.
    if (db.query("SELECT 1 FROM schema_migrations WHERE name = ?", step.name).step()) continue;
    db.execute_script(step.sql);
    db.run("INSERT INTO schema_migrations (name, applied_at) VALUES (?, datetime('now'))", step.name);
    transaction.commit();
  }
}

std::unique_ptr<Database> open_unmigrated(const std::filesystem::path& data_dir) {
  // Made private: the database holds password hashes and the outbox's live links.
  if (std::filesystem::create_directories(data_dir))
    std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all);
  return std::make_unique<Database>(data_dir / "dunvelo.sqlite");
}

std::unique_ptr<Database> open(const std::filesystem::path& data_dir) {
  auto database = open_unmigrated(data_dir);
  // The lease lives until migrate() returns, then gives the connection back to the pool.
  migrate(*database->connect(), all_migrations());
  return database;
}

}  // namespace dv::db
