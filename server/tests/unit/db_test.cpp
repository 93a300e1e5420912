// The database layer: schema steps applied once, parameters never read as
// SQL, transactions that undo what was not committed, and statements kept
// compiled per connection.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "db/statement_cache.hpp"

#include <sqlite3.h>

namespace dv {
namespace {

class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dunvelo-db-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// A connection on a table of the numbers 1 to 3.
class StatementCacheTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    db_.emplace(dir_ / "cache.sqlite");
    db_->execute_script("CREATE TABLE t (x INTEGER); INSERT INTO t VALUES (1), (2), (3);");
  }
  void TearDown() override {
    db_.reset();
    DatabaseTest::TearDown();
  }
  std::optional<db::Connection> db_;
};

TEST_F(StatementCacheTest, TwoCursorsOfOneTextRunAtOnce) {
  constexpr const char* sql = "SELECT x FROM t ORDER BY x";
  auto outer = db_->query(sql);
  std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
  while (outer.step()) {
    auto inner = db_->query(sql);
    while (inner.step()) pairs.emplace_back(outer.integer(0), inner.integer(0));
  }
  EXPECT_EQ(pairs.size(), 9u);
  EXPECT_EQ(pairs.back(), std::make_pair(std::int64_t{3}, std::int64_t{3}));
}

TEST_F(StatementCacheTest, AStatementLeftPartWayStartsOverWhenTakenAgain) {
  {
    auto first = db_->query("SELECT x FROM t ORDER BY x");
    ASSERT_TRUE(first.step());
    ASSERT_TRUE(first.step());
  }
  {
    auto again = db_->query("SELECT x FROM t ORDER BY x");
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.integer(0), 1);
  }
  // Nor does the statement given back keep its read open, which would hold back the log's truncation.
  db::Connection other(dir_ / "cache.sqlite");
  auto checkpoint = other.query("PRAGMA wal_checkpoint(TRUNCATE)");
  ASSERT_TRUE(checkpoint.step());
  EXPECT_EQ(checkpoint.integer(0), 0) << "the checkpoint was blocked";
}

TEST_F(StatementCacheTest, BindingsDoNotCarryOverToTheNextUse) {
  {
    auto bound = db_->query("SELECT ?", 5);
    ASSERT_TRUE(bound.step());
    EXPECT_EQ(bound.integer(0), 5);
  }
  auto unbound = db_->query("SELECT ?");
  ASSERT_TRUE(unbound.step());
  EXPECT_TRUE(unbound.is_null(0));
}

TEST_F(StatementCacheTest, AKeptStatementSeesTheSchemaAsChanged) {
  db_->run("SELECT * FROM t");
  db_->execute_script("ALTER TABLE t ADD COLUMN y INTEGER; UPDATE t SET y = 10 * x;");
  {
    auto row = db_->query("SELECT * FROM t ORDER BY x");
    ASSERT_TRUE(row.step());
    EXPECT_EQ(row.integer(1), 10);
  }
  db_->execute_script("DROP TABLE t");  // kept statements do not hold the table
  EXPECT_THROW(db_->run("SELECT * FROM t"), std::runtime_error);
}

// Counting them takes a mutex that every connection's allocations share.
TEST_F(StatementCacheTest, SqliteKeepsNoMemoryStatistics) {
  db_->run("SELECT x FROM t");
  EXPECT_EQ(sqlite3_memory_used(), 0);
}

TEST_F(StatementCacheTest, IdleStatementsStayWithinTheBound) {
  db::StatementCache cache(2);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 3", "SELECT 1"}) cache.give_back(cache.take(raw, sql));
  EXPECT_EQ(cache.idle(), 2u);
  EXPECT_THROW(cache.take(raw, "SELECT FROM"), std::runtime_error);
  cache.clear();
  EXPECT_EQ(sqlite3_close(raw), SQLITE_OK) << "a statement was left unfinalized";
}

TEST_F(DatabaseTest, SchemaStepsRunOnceAcrossStarts) {
  db::open(dir_);
  auto database = db::open(dir_);  // a second start finds every step applied
  auto db = database->connect();
  auto row = db->query("SELECT count(*) FROM schema_migrations");
  row.step();
  EXPECT_EQ(row.integer(0), static_cast<std::int64_t>(db::all_migrations().size()));

  const std::vector<db::Migration> extra = {{"test.1", "CREATE TABLE t (x INTEGER)"}};
  db::migrate(*db, extra);
  db::migrate(*db, extra);
  EXPECT_TRUE(db->query("SELECT 1 FROM schema_migrations WHERE name = 'test.1'").step());
}

TEST_F(DatabaseTest, ADataDirectoryItMakesIsTheOwnersAlone) {
  const auto made = dir_ / "new" / "data";
  db::open(made);
  EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(DatabaseTest, ConnectionsEnforceForeignKeysAndUseWal) {
  auto database = db::open(dir_);
  auto db = database->connect();
  auto mode = db->query("PRAGMA journal_mode");
  mode.step();
  EXPECT_EQ(mode.text(0), "wal");
  EXPECT_THROW(db->run("INSERT INTO sessions (id, user_id, created_at) VALUES ('s', 'no-such-user', 0)"),
               std::runtime_error);
}

TEST_F(DatabaseTest, BoundTextStaysText) {
  auto database = db::open(dir_);
  auto db = database->connect();
  const std::string hostile = "x'); DROP TABLE settings; --";
  db->run("INSERT INTO settings (key, value) VALUES (?, ?)", hostile, "1");
  auto row = db->query("SELECT key FROM settings WHERE key = ?", hostile);
  ASSERT_TRUE(row.step());
  EXPECT_EQ(row.text(0), hostile);
}

TEST_F(DatabaseTest, ATransactionLeftWithoutCommitIsUndone) {
  auto database = db::open(dir_);
  auto db = database->connect();
  try {
    db::Transaction transaction(*db);
    db->run("INSERT INTO settings (key, value) VALUES ('kept', '1')");
    throw std::runtime_error("handler failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(db->query("SELECT 1 FROM settings WHERE key = 'kept'").step());
  {
    db::Transaction transaction(*db);
    db->run("INSERT INTO settings (key, value) VALUES ('kept', '1')");
    transaction.commit();
  }
  EXPECT_TRUE(db->query("SELECT 1 FROM settings WHERE key = 'kept'").step());
}

// Readers that overlap without pause (one always holds a snapshot) kept
// SQLite's own checkpoint from ever reaching the log's end, so the log grew
// by every write, a gigabyte in a ten-minute soak. It must start over once
// past its limit (8192 pages) however busy the readers are.
TEST_F(DatabaseTest, WriteAheadLogStaysBoundedUnderOverlappingReaders) {
  const auto file = dir_ / "wal.sqlite";
  db::Connection writer(file);
  writer.run("CREATE TABLE t (b BLOB)");
  writer.run("INSERT INTO t (b) VALUES (x'00')");

  std::atomic<bool> reading_started = false, stop = false;
  std::thread reading([&] {
    db::Connection first(file), second(file);
    db::Connection* readers[] = {&first, &second};
    std::optional<db::Statement> held[2];
    held[0].emplace(first.query("SELECT max(rowid) FROM t"));
    held[0]->step();
    reading_started = true;
    for (int i = 1; !stop; i ^= 1) {
      held[i].emplace(readers[i]->query("SELECT max(rowid) FROM t"));
      held[i]->step();
      held[i ^ 1].reset();  // the newer snapshot is taken before the older goes
    }
  });
  while (!reading_started) std::this_thread::yield();
  // 1000 commits of 64 KiB: 16,000 pages and more in all.
  for (int i = 0; i < 1000; ++i) writer.run("INSERT INTO t (b) VALUES (randomblob(65536))");
  stop = true;
  reading.join();

  const auto wal = std::filesystem::file_size(file.string() + "-wal");
  EXPECT_LT(wal, 36u << 20) << "the log never started over";
}

}  // namespace
}  // namespace dv
