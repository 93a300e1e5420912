#pragma once
// What the paged lists of records share: a filter checked against the values
// it may take, and one page of rows with the total they come from.
#include <cstdint>
#include <string>
#include <tuple>

#include "http/context.hpp"
#include "http/error.hpp"
#include "rules/enums.hpp"

namespace dv::http {

// The query parameter `name`, empty when not given; 422 VALIDATION
// {name: invalid_value} when it is none of `allowed`.
inline std::string query_choice(const Context& ctx, const char* name, rules::enums::List allowed) {
  std::string value = ctx.query(name);
  if (!value.empty() && !rules::enums::contains(allowed, value)) refuse_field(name, "invalid_value");
  return value;
}

// The page `paging` asks for, of `total` rows: `rows_sql` selects them in
// list order and holds its own page clause, LIMIT and OFFSET numbered right
// after `args` (page_clause), so a list can page its keys before joining
// what it shows. Each row becomes an entry through `entry`.
template <class Entry, class... Args>
Reply paged_rows(db::Connection& db, const Paging& paging, std::int64_t total, const std::string& rows_sql, Entry entry,
                 const Args&... args) {
  auto rows = db.query(rows_sql, args..., paging.per_page, static_cast<std::int64_t>(paging.offset()));
  Json data = Json::array();
  while (rows.step()) data.push_back(entry(rows));
  return paged(std::move(data), total, paging);
}

// " LIMIT ?n+1 OFFSET ?n+2" for a query of `args` bound values.
inline std::string page_clause(int args) {
  return " LIMIT ?" + std::to_string(args + 1) + " OFFSET ?" + std::to_string(args + 2);
}

// The page `paging` asks for: `count_sql` counts all rows, `rows_sql` selects
// them in list order (LIMIT and OFFSET are added here); both bind `args` in
// that order. Each row becomes an entry through `entry`.
template <class Entry, class... Args>
Reply paged_rows(db::Connection& db, const Paging& paging, const std::string& count_sql, const std::string& rows_sql,
                 Entry entry, const Args&... args) {
  std::int64_t total = 0;
  {
    auto count = db.query(count_sql, args...);
    count.step();
    total = count.integer(0);
  }
  return paged_rows(db, paging, total, rows_sql + page_clause(sizeof...(Args)), entry, args...);
}

// A list's query for one filter: the count of its rows, the rows in list
// order and the values both bind. The list pages it and the dashboard
// counts it, so a count always means what the list shows. A rows_sql that
// holds its own page_clause (`holds_page`) gets none added.
template <class... Args>
struct ListSql {
  std::string count_sql;
  std::string rows_sql;
  std::tuple<Args...> args;
  bool holds_page = false;
};
template <class... Args>
ListSql<Args...> list_sql(std::string count_sql, std::string rows_sql, Args... args) {
  return {std::move(count_sql), std::move(rows_sql), {std::move(args)...}, false};
}

template <class... Args>
std::int64_t count_of(db::Connection& db, const ListSql<Args...>& sql) {
  return std::apply(
      [&](const auto&... args) {
        auto count = db.query(sql.count_sql, args...);
        count.step();
        return count.integer(0);
      },
      sql.args);
}

template <class Entry, class... Args>
Reply paged_rows(db::Connection& db, const Paging& paging, const ListSql<Args...>& sql, Entry entry) {
  return std::apply(
      [&](const auto&... args) {
        if (!sql.holds_page) return paged_rows(db, paging, sql.count_sql, sql.rows_sql, entry, args...);
        return paged_rows(db, paging, count_of(db, sql), sql.rows_sql, entry, args...);
      },
      sql.args);
}

}  // namespace dv::http
