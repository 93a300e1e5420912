#pragma once
// A fresh database for each test, in a temporary folder removed after it,
// migrated as far as the test asks: a test of a migration fills rows first.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "db/migrations.hpp"

namespace dv::testing {

class ScratchDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dunvelo-scratch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    db_ = std::make_unique<db::Connection>(dir_ / "test.sqlite");
  }
  void TearDown() override {
    db_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Every migration up to and with `last`.
  void migrate_until(const std::string& last) {
    const auto& all = db::all_migrations();
    auto end = std::find_if(all.begin(), all.end(), [&](const auto& step) { return step.name == last; });
    ASSERT_NE(end, all.end());
    db::migrate(*db_, {all.begin(), end + 1});
  }

  std::filesystem::path dir_;
  std::unique_ptr<db::Connection> db_;
};

}  // namespace dv::testing
