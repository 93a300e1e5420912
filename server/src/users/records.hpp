#pragma once
// Accounts as the staff's list and its actions show them.
#include <string>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "http/listing.hpp"
#include "users/routes.hpp"

namespace dv::users {

// The audit's name for an account.
inline constexpr std::string_view subject_type = "user";

// One live account as the list shows it; 404 NOT_FOUND for none.
nlohmann::json account_record(db::Connection& db, const std::string& id);

// GET /users for the filter, and one entry of it.
http::ListSql<std::string, std::string, std::string, std::string, std::string, std::string> account_list_sql(
    const ListFilter& filter);
nlohmann::json account_json(const db::Statement& row);

}  // namespace dv::users
