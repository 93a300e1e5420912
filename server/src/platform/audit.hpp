#pragma once
// The audit log: one entry per staff action of every area, written in the
// same transaction as the action, so an entry exists exactly when the
// action happened.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/migrations.hpp"

namespace dv::platform {

std::vector<db::Migration> audit_migrations();

// `action` is a machine word ("order.assign"); `changes` what changed, as
// {"field": [before, after]} or any small object; null when nothing to add.
void audit(db::Connection& db, const std::string& actor_id, std::string_view action, std::string_view subject_type,
           std::string_view subject_id, const nlohmann::json& changes = nullptr);

}  // namespace dv::platform
