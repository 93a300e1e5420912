#pragma once
// Platform settings: named JSON values edited by staff or set at start
// (--setting), read by the endpoints that depend on them.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "db/migrations.hpp"

namespace dv::platform {

std::vector<db::Migration> migrations();

std::optional<nlohmann::json> setting(db::Connection& db, std::string_view key);
void set_setting(db::Connection& db, std::string_view key, const nlohmann::json& value);

// "KEY=VALUE" from the command line: VALUE is read as JSON when it is
// JSON (5, true) and as text otherwise (9.0.0); checked like a staff edit.
void set_setting_from_text(db::Connection& db, std::string_view assignment);

}  // namespace dv::platform
