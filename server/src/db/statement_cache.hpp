#pragma once
// Prepared statements kept per connection, so that a query's text is
// compiled once and not on every call. A statement is taken out while in
// use and comes back reset with its bindings cleared; two of the same text
// may be in use at once. The least recently used idle ones are finalized
// beyond a bound.
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace dv::db {

class StatementCache {
 public:
  struct Entry {
    std::string sql;
    sqlite3_stmt* stmt;
  };
  using Handle = std::list<Entry>::iterator;

  explicit StatementCache(std::size_t capacity) : capacity_(capacity) {}
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // An idle statement of this text, or a new one; throws when it does not compile.
  Handle take(sqlite3* db, std::string_view sql);
  void give_back(Handle handle);
  void clear();  // finalizes every statement, also those in use

  std::size_t idle() const { return idle_.size(); }

 private:
  void drop_oldest();

  std::size_t capacity_;
  std::list<Entry> idle_;  // most recently given back first
  std::list<Entry> busy_;
  std::unordered_multimap<std::string_view, Handle> by_sql_;  // idle ones; keys view their Entry's text
};

}  // namespace dv::db
