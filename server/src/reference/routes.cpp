#include "reference/routes.hpp"

#include <map>

namespace dv::reference {
namespace {

using http::Json;

// States and cities in the order they were added: the seed puts the capital
// first and Khartoum first of all.
http::Reply states(http::Context& ctx) {
  Json list = Json::array();
  std::map<std::string, std::size_t> position;  // state id -> index in list
  auto state_rows = ctx.db.query("SELECT id, name_ar, name_en FROM states WHERE active ORDER BY rowid");
  while (state_rows.step()) {
    position[state_rows.text(0)] = list.size();
    list.push_back({{"id", state_rows.text(0)},
                    {"name_ar", state_rows.text(1)},
                    {"name_en", state_rows.text(2)},
                    {"cities", Json::array()}});
  }
  auto city_rows =
      ctx.db.query("SELECT id, state_id, name_ar, name_en, lat, lng FROM cities WHERE active ORDER BY rowid");
  while (city_rows.step()) {
    auto state = position.find(city_rows.text(1));
    if (state == position.end()) continue;  // city of an inactive state
    list[state->second]["cities"].push_back({{"id", city_rows.text(0)},
                                             {"state_id", city_rows.text(1)},
                                             {"name_ar", city_rows.text(2)},
                                             {"name_en", city_rows.text(3)},
                                             {"lat", city_rows.real(4)},
                                             {"lng", city_rows.real(5)}});
  }
  return http::data(std::move(list));
}

}  // namespace

void register_routes(http::Router& router) { router.get("/reference/states", http::access::anyone, states); }

}  // namespace dv::reference
