#pragma once
// Plain records that staff add and edit through a form (bank accounts,
// states, team members, questions...): read, written and audited the same
// way, each described by its table and columns; and the audit's account of
// what a change changed. Table and column names are
// code constants; values travel as bound parameters only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace dv::platform {

enum class Column { value, flag };  // flag: stored 0/1, read as true/false

struct RecordTable {
  std::string_view table;
  std::string_view subject_type;   // the audit entry's subject
  std::string_view action_prefix;  // "bank_account" -> bank_account.create, .update, .delete
  std::vector<std::pair<std::string_view, Column>> columns;
};

// {"field": [before, after]} for each member of `after` whose value differs
// from the same member of `before` (missing there: null); empty when nothing
// changed. A record that did not exist before passes null.
nlohmann::json changed_fields(const nlohmann::json& before, const nlohmann::json& after);

// The record as {"id", columns...}, or none.
std::optional<nlohmann::json> read_record(db::Connection& db, const RecordTable& table, const std::string& id);

// Every record, in the order given as SQL (a code constant, e.g. "sort, rowid").
nlohmann::json read_records(db::Connection& db, const RecordTable& table, std::string_view order_by);

// The writers run inside the caller's transaction, which holds any checks of
// its own, and audit what they did: a new record with every column as
// [null, value], a change with only the columns that changed.
std::string create_record(db::Connection& db, const RecordTable& table, const nlohmann::json& body,
                          const std::string& actor_id);
// 404 NOT_FOUND when there is no such record; gives the changed record.
nlohmann::json update_record(db::Connection& db, const RecordTable& table, const std::string& id,
                             const nlohmann::json& body, const std::string& actor_id);
// 404 NOT_FOUND when there is no such record; gives the removed record.
nlohmann::json delete_record(db::Connection& db, const RecordTable& table, const std::string& id,
                             const std::string& actor_id);

}  // namespace dv::platform
