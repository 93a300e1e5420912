// The query string of a list or report request, parsed by httplib as the
// server receives it and read the way list endpoints read it: paging,
// filters checked against their values, free text, and the report range,
// whose dates the report code takes as real once the rules pass them.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "http/context.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "http_input.hpp"
#include "rentals/interval.hpp"
#include "rules/bodies.hpp"
#include "rules/enums.hpp"
#include "rules/rules.hpp"

using namespace dv;

namespace {

void check_paging(const http::Paging& paging, int max_per_page) {
  if (paging.page < 1 || paging.per_page < 1 || paging.per_page > max_per_page || paging.offset() < 0) std::abort();
}

void read_like_the_lists(const http::Context& ctx) {
  check_paging(ctx.paging(), 100);
  check_paging(ctx.paging(20, 100), 100);
  check_paging(ctx.paging(12, 100), 100);
  for (const auto& [name, values] : {std::pair{"status", rules::enums::List(rules::enums::account_states)},
                                     {"status", rules::enums::delivery_order_statuses},
                                     {"organization_type", rules::enums::organization_types},
                                     {"approval", rules::enums::vehicle_approval_states},
                                     {"category", rules::enums::supplier_categories}}) {
    try {
      const auto value = http::query_choice(ctx, name, values);
      if (!value.empty() && !rules::enums::contains(values, value)) std::abort();
    } catch (const http::Error& error) {
      if (error.status != 422) std::abort();
    }
  }
  for (const char* name : {"q", "state_id", "city_id", "catalog_id", "unread", "reports"}) (void)ctx.query(name);
}

void read_like_the_reports(const http::Context& ctx) {
  rules::Json input = rules::Json::object();
  for (const char* key : {"from", "to", "format"})
    if (ctx.request.has_param(key)) input[key] = ctx.query(key);
  const auto checked = rules::check(rules::bodies::report_query(), input);
  if (!checked.ok()) return;
  const auto from = rentals::calendar_date(checked.value["from"].get<std::string>());
  const auto to = rentals::calendar_date(checked.value["to"].get<std::string>());
  if (!from || !to) std::abort();
  (void)rentals::plus_months(*from, 36);
}

// A scratch data directory for the server's keys and the connection a
// handler is given; removed when the run ends.
struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv-fuzz-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    config.data_dir = dir;
  }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  http::Config config;
};

fuzz::MemoryListener& server() {
  static Scratch scratch;
  static const http::ServerKeys keys(scratch.dir);
  static db::Connection db(scratch.dir / "fuzz.db");
  static fuzz::MemoryListener listener(scratch.config);
  static const bool routed = [] {
    listener.Get(".*", [](const httplib::Request& request, httplib::Response&) {
      const http::Body body;
      const http::Context ctx(request, body, db, scratch.config, keys, http::Lang::en, {}, std::nullopt);
      read_like_the_lists(ctx);
      read_like_the_reports(ctx);
    });
    return true;
  }();
  (void)routed;
  return listener;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The request line ends at the first blank or line break, so those stay out of the query.
  std::string query(reinterpret_cast<const char*>(data), size);
  for (char& c : query)
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\0') c = '+';
  server().answer("GET /api/v1/users?" + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  return 0;
}
