/*
 * Keeps each prepared statement in one of two lists, idle or busy, with an index by text over the
 * idle ones. Taking and giving back splice the list node itself, so handles and the index's views
 * of its text stay valid.
 */
#include "db/statement_cache.hpp"

#include <sqlite3.h>

#include <stdexcept>

namespace dv::db {

StatementCache::Handle StatementCache::take(sqlite3* db, std::string_view sql) {
  if (auto found = by_sql_.find(sql); found != by_sql_.end()) {
    const Handle handle = found->second;
    by_sql_.erase(found);
    busy_.splice(busy_.begin(), idle_, handle);
    return handle;
  }
  sqlite3_stmt* stmt = nullptr;
  // Persistent: the statement is meant to live long, so SQLite keeps it out of its lookaside memory.
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error(std::string("prepare: ") + sqlite3_errmsg(db));
  busy_.push_front({std::string(sql), stmt});
  return busy_.begin();
}

void StatementCache::give_back(Handle handle) {
  sqlite3_reset(handle->stmt);
  sqlite3_clear_bindings(handle->stmt);
  idle_.splice(idle_.begin(), busy_, handle);
  by_sql_.emplace(handle->sql, handle);
  // With a capacity of 256, the 257th idle statement pushes out the one at the back.
  if (idle_.size() > capacity_) drop_oldest();
}

void StatementCache::drop_oldest() {
  const Handle oldest = std::prev(idle_.end());
  // Idle entries can share a text, so the handle picks the right one. Its key views the entry's
  // string, so it leaves the index before the entry is erased.
  auto [first, last] = by_sql_.equal_range(oldest->sql);
  for (auto it = first; it != last; ++it)
    if (it->second == oldest) {
      by_sql_.erase(it);
      break;
    }
  sqlite3_finalize(oldest->stmt);
  idle_.erase(oldest);
}

void StatementCache::clear() {
  by_sql_.clear();
  for (auto* list : {&idle_, &busy_}) {
    for (auto& entry : *list) sqlite3_finalize(entry.stmt);
    list->clear();
  }
}

}  // namespace dv::db
