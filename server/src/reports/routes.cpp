#include "reports/routes.hpp"

#include <chrono>

#include "http/error.hpp"
#include "http/listing.hpp"
#include "platform/audit.hpp"
#include "rentals/interval.hpp"
#include "reports/csv.hpp"
#include "reports/tables.hpp"
#include "rules/bodies.hpp"
#include "rules/rules.hpp"

namespace dv::reports {
namespace {

using http::Json;
namespace chrono = std::chrono;

// The longest range a report covers: three years of days, so one request
// cannot ask the server to read the whole history many times over.
constexpr std::int64_t longest_months = 36;

struct Query {
  std::string from, to;
  bool csv = false;
  Span span;
};

// `from` and `to` are required for every report, the owed report too, so
// that a client's mistake shows whatever report it asks for.
Query read_query(const http::Context& ctx) {
  Json input = Json::object();
  for (const char* key : {"from", "to", "format"})
    if (ctx.request.has_param(key)) input[key] = ctx.query(key);
  const auto checked = rules::check(rules::bodies::report_query(), input);
  if (!checked.ok()) {
    http::Error error(422, "VALIDATION");
    for (const auto& [field, code] : checked.errors) error.fields[field] = code;
    throw error;
  }
  Query query{checked.value["from"], checked.value["to"], checked.value.contains("format"), {}};
  const auto from = *rentals::calendar_date(query.from), to = *rentals::calendar_date(query.to);
  if (to < from) http::refuse_field("to", "too_small");
  if (chrono::sys_days(to) >= rentals::plus_months(from, longest_months)) http::refuse_field("to", "too_big");
  query.span = {rentals::khartoum_start(chrono::sys_days(from)),
                rentals::khartoum_start(chrono::sys_days(to) + chrono::days(1))};
  return query;
}

Json table_json(const Table& table) { return {{"columns", table.columns}, {"rows", table.rows}}; }

http::Reply answer_report(http::Context& ctx, const std::string& name) {
  if (!rules::enums::contains(rules::enums::report_names, name)) throw http::Error(404, "NOT_FOUND");
  const Query query = read_query(ctx);
  if (!query.csv) return http::data(table_json(*report(ctx.db, name, query.span)));

  // Read under a snapshot of its own and then audited in a short write: a
  // long export holding the write lock made every other write wait and fail.
  // An export whose audit entry fails is not answered.
  std::optional<Table> table;
  {
    db::ReadTransaction snapshot(ctx.db);
    table = report(ctx.db, name, query.span);
    if (ctx.config.while_exporting) ctx.config.while_exporting();
  }
  db::Transaction transaction(ctx.db);
  platform::audit(ctx.db, ctx.user().id, "report.export", "report", name, {{"from", query.from}, {"to", query.to}});
  transaction.commit();

  auto reply = http::bytes(to_csv(*table, ctx.lang), "text/csv; charset=utf-8");
  reply.headers.emplace_back("Content-Disposition",
                             "attachment; filename=\"dunvelo-" + name + "-" + query.from + "-" + query.to + ".csv\"");
  reply.headers.emplace_back("Cache-Control", "no-store");
  return reply;
}

http::Reply show(http::Context& ctx) { return answer_report(ctx, ctx.param("name")); }

// What is owed to payees is the admins' business, as on the payouts screen.
http::Reply show_owed(http::Context& ctx) { return answer_report(ctx, "owed"); }

// An erased account keeps no name: its id still says who it was. A page's
// keys come from the index of times alone, so the rows it skips are never
// read; a page past the middle takes them from the oldest end.
std::string audit_page(bool oldest_first) {
  return "SELECT a.id, strftime('%Y-%m-%dT%H:%M:%SZ', a.at, 'unixepoch'), "
         "COALESCE((SELECT COALESCE(NULLIF(u.organization_name, ''), NULLIF(u.name, '')) FROM users u "
         "WHERE u.id = a.actor_id), a.actor_id), a.action, a.subject_type, a.subject_id, a.changes "
         "FROM audit_log a WHERE a.id IN (SELECT id FROM audit_log ORDER BY " +
         std::string(oldest_first ? "at, id" : "at DESC, id DESC") + http::page_clause(0) +
         ") ORDER BY a.at DESC, a.id DESC";
}

Json audit_entry(const db::Statement& row) {
  Json entry = {{"id", row.integer(0)},  {"at", row.text(1)},           {"actor", row.text(2)},
                {"action", row.text(3)}, {"subject_type", row.text(4)}, {"subject_id", row.text(5)}};
  if (const auto changes = row.optional_text(6)) {
    auto parsed = Json::parse(*changes, nullptr, false);
    if (!parsed.is_discarded() && !parsed.is_null()) entry["changes"] = std::move(parsed);
  }
  return entry;
}

http::Reply audit_log(http::Context& ctx) {
  auto sql = http::list_sql("SELECT count(*) FROM audit_log", audit_page(false));
  sql.holds_page = true;
  sql.rows_from_end_sql = audit_page(true);
  return http::paged_rows(ctx.db, ctx.paging(), sql, audit_entry);
}

}  // namespace

void register_routes(http::Router& router) {
  router.get("/reports/{name}", http::access::staff, show);
  router.get("/reports/owed", http::access::admin, show_owed);
  router.get("/audit-log", http::access::admin, audit_log);
}

}  // namespace dv::reports
