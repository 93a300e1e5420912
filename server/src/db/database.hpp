#pragma once
// SQLite access: a pool of connections to one file (WAL, foreign keys,
// busy timeout) and prepared statements with bound parameters only, each
// text compiled once per connection (db/statement_cache.hpp).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/statement_cache.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace dv::db {

class Connection;

// A prepared statement. Parameters are bound by position (1-based) in the
// order given to bind()/Connection::query(); values never become SQL text.
// A statement that has given a row and is still alive keeps its read
// snapshot: outside a Transaction, let it go out of scope before writing
// on the same connection, or the write fails with "database is locked".
// Going out of scope hands it back to its connection's cache, reset.
class Statement {
 public:
  Statement(StatementCache& cache, sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  template <class... Args>
  Statement& bind(const Args&... args) {
    int index = 1;
    (bind_one(index++, args), ...);
    return *this;
  }

  bool step();  // true while a row is available
  void run();   // step to the end, for statements without rows

  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;

 private:
  void bind_one(int index, std::nullptr_t);
  void bind_one(int index, std::int64_t value);
  void bind_one(int index, int value) { bind_one(index, static_cast<std::int64_t>(value)); }
  void bind_one(int index, bool value) { bind_one(index, static_cast<std::int64_t>(value)); }
  void bind_one(int index, double value);
  void bind_one(int index, std::string_view value);
  void bind_one(int index, const std::string& value) { bind_one(index, std::string_view(value)); }
  void bind_one(int index, const char* value) { bind_one(index, std::string_view(value)); }
  // None binds NULL: no value goes through text on its way to a column.
  template <class T>
  void bind_one(int index, const std::optional<T>& value) {
    if (value)
      bind_one(index, *value);
    else
      bind_one(index, nullptr);
  }

  StatementCache* cache_;  // null once moved from
  StatementCache::Handle handle_;
  sqlite3_stmt* stmt_;
};

class Connection {
 public:
  // Idle statements kept: more than the distinct texts a request path uses.
  static constexpr std::size_t statement_cache_size = 256;

  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  template <class... Args>
  Statement query(std::string_view sql, const Args&... args) {
    Statement statement(statements_, handle_, sql);
    statement.bind(args...);
    return statement;
  }
  template <class... Args>
  void run(std::string_view sql, const Args&... args) {
    query(sql, args...).run();
  }
  // Several statements of fixed text (schema), never with outside input.
  void execute_script(const std::string& sql);
  std::int64_t changes() const;
  std::int64_t last_insert_rowid() const;

  // Runs at the start of every write transaction on this connection, once it
  // holds the database; what it throws ends the transaction unwritten. One at
  // a time; an empty function removes it.
  void on_begin(std::function<void()> check) { on_begin_ = std::move(check); }

 private:
  friend class Transaction;
  friend class ReadTransaction;
  sqlite3* handle_ = nullptr;
  StatementCache statements_{statement_cache_size};
  std::function<void()> on_begin_;
};

// Commits at commit(); rolls back when left without it.
class Transaction {
 public:
  explicit Transaction(Connection& db);
  ~Transaction();
  void commit();

 private:
  Connection& db_;
  bool done_ = false;
};

// One snapshot for several reads, taking no write lock: writers go on
// while it lasts. Ends at its end.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Connection& db_;
};

class Database;

// A connection borrowed from the pool for the length of one request.
class Lease {
 public:
  Lease(Database& pool, std::unique_ptr<Connection> connection);
  ~Lease();
  Lease(Lease&&) = default;
  Connection& operator*() { return *connection_; }
  Connection* operator->() { return connection_.get(); }

 private:
  Database* pool_;
  std::unique_ptr<Connection> connection_;
};

class Database {
 public:
  explicit Database(std::filesystem::path file);
  Lease connect();
  const std::filesystem::path& file() const { return file_; }

 private:
  friend class Lease;
  void give_back(std::unique_ptr<Connection> connection);

  std::filesystem::path file_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace dv::db
