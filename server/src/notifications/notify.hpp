#pragma once
// Telling a user about something: every area adds notifications here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"

namespace dv::notifications {

struct Message {
  std::string title_ar;
  std::string title_en;
  std::string body_ar;
  std::string body_en;
  // The console screen it is about, without the language: "/admin/orders/{id}".
  std::string link;
};

// Returns the new notification's id. `at` (unix seconds) defaults to now;
// callers add notifications in time order, so ids grow with time.
std::int64_t notify(db::Connection& db, const std::string& user_id, const Message& message,
                    std::optional<std::int64_t> at = std::nullopt);

// The active staff, to tell them of something.
std::vector<std::string> active_staff(db::Connection& db);

}  // namespace dv::notifications
