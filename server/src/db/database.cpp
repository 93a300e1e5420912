#include "db/database.hpp"

#include <sqlite3.h>

#include <stdexcept>
#include <utility>

namespace dv::db {
namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
  // SQLite keeps the message of the latest failed call on the handle, so this must run before
  // anything else uses the connection.
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Replaces SQLite's own automatic checkpoint, which only copies what no
// reader still needs: under steady overlapping reads it never reaches the
// log's end, so the log never starts over and grows without bound (a soak
// saw 1 GB in ten minutes, every read slowing with it). Past a limit the
// committing connection waits for the readers of old snapshots and starts
// the log over, truncated.
constexpr int passive_checkpoint_pages = 1000;  // SQLite's default
constexpr int restart_checkpoint_pages = 8192;  // 32 MiB of 4 KiB pages

int checkpoint_after_commit(void*, sqlite3* db, const char* schema, int pages) {
  // pages is the log's length after the commit: 999 does nothing, 1000 to 8191 copies what it can
  // without waiting, and from 8192 the truncating form waits for readers, up to the busy timeout.
  if (pages >= restart_checkpoint_pages)
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  else if (pages >= passive_checkpoint_pages)
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;  // a busy checkpoint is tried again after a later commit
}

// SQLite counts every allocation under one process-wide mutex, which
// serialized all connections; nothing here reads the counts. It takes
// effect only before SQLite's first use, so before the first connection.
void stop_memory_statistics() {
  static const int done = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  (void)done;
}

}  // namespace

Statement::Statement(StatementCache& cache, sqlite3* db, std::string_view sql)
    : cache_(&cache), handle_(cache.take(db, sql)), stmt_(handle_->stmt) {}

Statement::Statement(Statement&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)), handle_(other.handle_), stmt_(other.stmt_) {}

Statement::~Statement() {
  if (cache_) cache_->give_back(handle_);
}

void Statement::bind_one(int index, std::nullptr_t) { sqlite3_bind_null(stmt_, index); }
void Statement::bind_one(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
void Statement::bind_one(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
void Statement::bind_one(int index, std::string_view value) {
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

bool Statement::step() {
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: fail(sqlite3_db_handle(stmt_), "step");
  }
}

void Statement::run() {
  while (step()) {
  }
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }
std::string Statement::text(int column) const {
  auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The byte count is asked for after the text, since fetching the text may convert the value.
  // NULL reads as an empty string here; optional_text() keeps the two apart.
  return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}
std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return text(column);
}

Connection::Connection(const std::filesystem::path& file) {
  stop_memory_statistics();
  if (sqlite3_open_v2(file.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
    sqlite3_close(handle_);
    throw std::runtime_error("open " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(handle_, 5000);
  execute_script("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
  sqlite3_wal_hook(handle_, checkpoint_after_commit, nullptr);
}

Connection::~Connection() {
  statements_.clear();  // a connection with statements left does not close
  sqlite3_close(handle_);
}

void Connection::execute_script(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error("exec: " + message);
  }
}

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }
std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_); }

Transaction::Transaction(Connection& db) : db_(db) {
  db_.run("BEGIN IMMEDIATE");
  if (!db_.on_begin_) return;
  try {
    db_.on_begin_();
  } catch (...) {
    db_.run("ROLLBACK");
    throw;
  }
}
Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.run("ROLLBACK");
    } catch (...) {
    }
  }
}
void Transaction::commit() {
  db_.run("COMMIT");
  done_ = true;
}

// BEGIN alone takes its snapshot at the first read, so one is made here.
ReadTransaction::ReadTransaction(Connection& db) : db_(db) {
  db_.execute_script("BEGIN; SELECT 1 FROM sqlite_schema LIMIT 1;");
}
ReadTransaction::~ReadTransaction() {
  try {
    db_.execute_script("COMMIT");
  } catch (...) {
  }
}

Lease::Lease(Database& pool, std::unique_ptr<Connection> connection)
    : pool_(&pool), connection_(std::move(connection)) {}
Lease::~Lease() {
  if (!connection_) return;
  connection_->on_begin({});  // the next borrower brings its own
  pool_->give_back(std::move(connection_));
}

Database::Database(std::filesystem::path file) : file_(std::move(file)) {}

Lease Database::connect() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  // Opened outside the lock, so a slow open does not hold up other threads.
  return Lease(*this, std::make_unique<Connection>(file_));
}

void Database::give_back(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  idle_.push_back(std::move(connection));
}

}  // namespace dv::db
