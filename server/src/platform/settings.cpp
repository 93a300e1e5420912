/*
 * Keeps settings as JSON text in one key/value table: reading parses the stored text, writing
 * dumps the value and replaces the row of the same key. Text from the command line is parsed and
 * checked before it reaches that same writer.
 */
#include "platform/settings.hpp"

#include <stdexcept>

#include "rules/bodies.hpp"

namespace dv::platform {

std::vector<db::Migration> migrations() {
  // Values are JSON; a fresh platform starts with these.
  return {{"platform.1", R"sql(
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
INSERT INTO settings (key, value) VALUES
  ('min_windows', '"0.0.0"'), ('min_android', '"0.0.0"'), ('min_ios', '"0.0.0"'), ('idle_minutes', '30');
)sql"}};
}

std::optional<nlohmann::json> setting(db::Connection& db, std::string_view key) {
  auto row = db.query("SELECT value FROM settings WHERE key = ?", key);
  if (!row.step()) return std::nullopt;
  return nlohmann::json::parse(row.text(0));
}

void set_setting(db::Connection& db, std::string_view key, const nlohmann::json& value) {
  db.run("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = excluded.value", key,
         value.dump());
}

void set_setting_from_text(db::Connection& db, std::string_view assignment) {
  // Only the first = splits, so a=b=c gives key a and text b=c. An empty key is refused here, an
  // empty value is not.
  auto equals = assignment.find('=');
  if (equals == std::string_view::npos || equals == 0)
    throw std::invalid_argument("a setting is KEY=VALUE: " + std::string(assignment));
  const auto key = std::string(assignment.substr(0, equals));
  const auto text = std::string(assignment.substr(equals + 1));
  auto value = nlohmann::json::parse(text, nullptr, false);
  // 5 parses and becomes a number; 9.0.0 does not parse and stays text. Objects and arrays are
  // kept as their literal text.
  if (value.is_discarded() || value.is_object() || value.is_array()) value = text;
  // The same rules as staff edits, so a start cannot set what staff could not.
  auto checked = rules::check(rules::bodies::settings(), {{key, value}});
  if (!checked.ok()) throw std::invalid_argument("--setting " + key + ": " + checked.errors.begin()->second);
  set_setting(db, key, checked.value.at(key));
}

}  // namespace dv::platform
