#pragma once
// What the paged lists of records share: a filter checked against the values
// it may take, and one page of rows with the total they come from.
#include <algorithm>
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

// " LIMIT ?n+1 OFFSET ?n+2" for a query of `args` bound values.
inline std::string page_clause(int args) {
  return " LIMIT ?" + std::to_string(args + 1) + " OFFSET ?" + std::to_string(args + 2);
}

// The page of `total` rows that `rows_sql` selects with `args`, then LIMIT
// `limit` and OFFSET `skip` at its page_clause. Each row becomes an entry
// through `entry`.
template <class Entry, class... Args>
Reply rows_page(db::Connection& db, const Paging& paging, std::int64_t total, const std::string& rows_sql,
                std::int64_t limit, std::int64_t skip, Entry entry, const Args&... args) {
  auto rows = db.query(rows_sql, args..., limit, skip);
  Json data = Json::array();
  while (rows.step()) data.push_back(entry(rows));
  return paged(std::move(data), total, paging);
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
  return rows_page(db, paging, total, rows_sql + page_clause(sizeof...(Args)), paging.per_page, paging.offset(), entry,
                   args...);
}

// A list's query for one filter: the count of its rows, the rows in list
// order and the values both bind. The list pages it and the dashboard
// counts it, so a count always means what the list shows.
// LIMIT and OFFSET are added at the end of `rows_sql`, unless it holds its
// own page_clause (`holds_page`: a list that pages its keys before joining
// what it shows). One that can take its keys from the other end too
// (`rows_from_end_sql`: keys in reverse order, rows still in list order)
// answers a page past the middle from there, so no page walks more than
// half the list.
template <class... Args>
struct ListSql {
  std::string count_sql;
  std::string rows_sql;
  std::tuple<Args...> args;
  bool holds_page = false;
  std::string rows_from_end_sql;
};
template <class... Args>
ListSql<Args...> list_sql(std::string count_sql, std::string rows_sql, Args... args) {
  return {std::move(count_sql), std::move(rows_sql), {std::move(args)...}, false, {}};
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
  const std::int64_t total = count_of(db, sql);
  const std::int64_t per_page = paging.per_page, offset = paging.offset();
  return std::apply(
      [&](const auto&... args) {
        if (!sql.rows_from_end_sql.empty() && offset > total / 2)
          return rows_page(db, paging, total, sql.rows_from_end_sql,
                           std::clamp(total - offset, std::int64_t{0}, per_page),
                           std::max(total - offset - per_page, std::int64_t{0}), entry, args...);
        const std::string rows_sql = sql.holds_page ? sql.rows_sql : sql.rows_sql + page_clause(sizeof...(Args));
        return rows_page(db, paging, total, rows_sql, per_page, offset, entry, args...);
      },
      sql.args);
}

}  // namespace dv::http
