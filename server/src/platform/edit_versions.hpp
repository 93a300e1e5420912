#pragma once
// A record staff edit with a form carries a version that every write to it
// moves on (a trigger of its table), and a form sends back the version it was
// read at: a save or a decision made on a stale read is refused instead of
// silently undoing what someone else wrote meanwhile.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace dv::platform {

// A migration step's text: a `version` column starting at 1, moved on by each
// change of `columns` (a comma list; empty: any column). Table and column
// names are code constants.
std::string version_column_sql(std::string_view table, std::string_view columns = "");

// 409 STALE when `body` carries a `version` other than the stored row's
// (the row `key` = `id`). Run inside the write's transaction, before writing,
// so nobody can write in between. A body without `version` is not checked.
void refuse_stale(db::Connection& db, std::string_view table, const std::string& id, const nlohmann::json& body,
                  std::string_view key = "id");

}  // namespace dv::platform
