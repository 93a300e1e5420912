// The states of Sudan and their main cities: the service area the platform
// starts with; staff extend it later in the settings.
#include "seed/seed.hpp"

#include <array>
#include <span>
#include <string_view>

#include "db/database.hpp"
#include "db/ids.hpp"

namespace dv::seed {
namespace {

// One city to insert. Latitude comes before longitude, in decimal degrees; both are plain doubles,
// so a swapped pair still compiles and puts the city elsewhere. Port Sudan, for example, is
// 19.6158, 37.2164.
struct CitySeed {
  std::string_view name_ar;
  std::string_view name_en;
  double lat;
  double lng;
};

// cities is a view, not a copy: the arrays below hold from one to four cities, and the span gives
// them a common type. The arrays must outlive it, which their static storage ensures.
struct StateSeed {
  std::string_view name_ar;
  std::string_view name_en;
  std::span<const CitySeed> cities;
};

// The outer braces belong to std::array, the inner ones to the array it wraps. Keep the count in
// step with the entries: too small fails to compile, while too large adds a zeroed entry that
// states() would insert with empty names at 0, 0.
constexpr std::array<CitySeed, 3> khartoum{{
    {"الخرطوم", "Khartoum", 15.5007, 32.5599},
    {"أم درمان", "Omdurman", 15.6445, 32.4777},
    {"الخرطوم بحري", "Khartoum Bahri", 15.6400, 32.5350},
}};
constexpr std::array<CitySeed, 4> al_jazirah{{
    {"ود مدني", "Wad Madani", 14.4012, 33.5199},
    {"الحصاحيصا", "Al Hasaheisa", 14.7333, 33.3000},
    {"رفاعة", "Rufaa", 14.7667, 33.3667},
    {"المناقل", "Al Managil", 14.2500, 32.9833},
}};
constexpr std::array<CitySeed, 3> red_sea{{
    {"بورتسودان", "Port Sudan", 19.6158, 37.2164},
    {"سواكن", "Suakin", 19.1059, 37.3321},
    {"طوكر", "Tokar", 18.4333, 37.7333},
}};
constexpr std::array<CitySeed, 2> kassala{{
    {"كسلا", "Kassala", 15.4510, 36.4000},
    {"حلفا الجديدة", "New Halfa", 15.3167, 35.6000},
}};
constexpr std::array<CitySeed, 2> gedaref{{
    {"القضارف", "Gedaref", 14.0333, 35.3833},
    {"القلابات", "Gallabat", 12.9667, 36.1500},
}};
// Sinja leads although the state is named after Sennar, because the capital goes first.
constexpr std::array<CitySeed, 2> sennar{{
    {"سنجة", "Sinja", 13.1500, 33.9333},
    {"سنار", "Sennar", 13.5500, 33.6333},
}};
constexpr std::array<CitySeed, 3> white_nile{{
    {"ربك", "Rabak", 13.1833, 32.7333},
    {"كوستي", "Kosti", 13.1629, 32.6635},
    {"الدويم", "Ad Duwaym", 14.0000, 32.3167},
}};
constexpr std::array<CitySeed, 2> blue_nile{{
    {"الدمازين", "Ad Damazin", 11.7891, 34.3592},
    {"الروصيرص", "Ar Roseires", 11.8500, 34.3833},
}};
constexpr std::array<CitySeed, 4> northern{{
    {"دنقلا", "Dongola", 19.1667, 30.4833},
    {"وادي حلفا", "Wadi Halfa", 21.8000, 31.3500},
    {"مروي", "Merowe", 18.4833, 31.8167},
    {"كريمة", "Karima", 18.5500, 31.8500},
}};
constexpr std::array<CitySeed, 4> river_nile{{
    {"الدامر", "Ad Damir", 17.5928, 33.9592},
    {"عطبرة", "Atbara", 17.7022, 33.9864},
    {"شندي", "Shendi", 16.6833, 33.4333},
    {"بربر", "Berber", 18.0167, 33.9833},
}};
constexpr std::array<CitySeed, 3> north_kordofan{{
    {"الأبيض", "El Obeid", 13.1833, 30.2167},
    {"بارا", "Bara", 13.7000, 30.3667},
    {"أم روابة", "Um Ruwaba", 12.9000, 31.2167},
}};
constexpr std::array<CitySeed, 2> south_kordofan{{
    {"كادقلي", "Kadugli", 11.0167, 29.7167},
    {"الدلنج", "Dilling", 12.0500, 29.6500},
}};
constexpr std::array<CitySeed, 3> west_kordofan{{
    {"الفولة", "Al Fulah", 11.7333, 28.3333},
    {"النهود", "En Nahud", 12.7000, 28.4333},
    {"بابنوسة", "Babanusa", 11.3333, 27.8000},
}};
constexpr std::array<CitySeed, 3> north_darfur{{
    {"الفاشر", "El Fasher", 13.6279, 25.3494},
    {"كتم", "Kutum", 14.2000, 24.6667},
    {"مليط", "Mellit", 14.1333, 25.5500},
}};
constexpr std::array<CitySeed, 2> south_darfur{{
    {"نيالا", "Nyala", 12.0500, 24.8833},
    {"كاس", "Kas", 12.5000, 24.2833},
}};
// A state with one city still gets an array, so that its span and the insert loop work as for the
// others.
constexpr std::array<CitySeed, 1> west_darfur{{
    {"الجنينة", "El Geneina", 13.4500, 22.4500},
}};
constexpr std::array<CitySeed, 1> central_darfur{{
    {"زالنجي", "Zalingei", 12.9000, 23.4833},
}};
constexpr std::array<CitySeed, 1> east_darfur{{
    {"الضعين", "Ed Daein", 11.4614, 26.1283},
}};

// Capital first in each state; Khartoum first, as most work starts there.
constexpr std::array<StateSeed, 18> sudan_states{{
    {"الخرطوم", "Khartoum", khartoum},
    {"الجزيرة", "Al Jazirah", al_jazirah},
    {"البحر الأحمر", "Red Sea", red_sea},
    {"كسلا", "Kassala", kassala},
    {"القضارف", "Gedaref", gedaref},
    {"سنار", "Sennar", sennar},
    {"النيل الأبيض", "White Nile", white_nile},
    {"النيل الأزرق", "Blue Nile", blue_nile},
    {"الشمالية", "Northern", northern},
    {"نهر النيل", "River Nile", river_nile},
    {"شمال كردفان", "North Kordofan", north_kordofan},
    {"جنوب كردفان", "South Kordofan", south_kordofan},
    {"غرب كردفان", "West Kordofan", west_kordofan},
    {"شمال دارفور", "North Darfur", north_darfur},
    {"جنوب دارفور", "South Darfur", south_darfur},
    {"غرب دارفور", "West Darfur", west_darfur},
    {"وسط دارفور", "Central Darfur", central_darfur},
    {"شرق دارفور", "East Darfur", east_darfur},
}};

}  // namespace

// Writes straight to the tables, without the name check that settings/routes.cpp makes on a save,
// so the lists above must themselves keep names distinct among states and within each state. It
// opens no transaction of its own.
void states(db::Connection& db, const Demo& demo) {
  std::size_t cities = 0;
  for (const StateSeed& state : sudan_states) {
    // Kept in a variable because the state's cities need the same id as their state_id.
    const std::string state_id = db::new_id();
    // Neither insert in this loop names active, so these rows take the column's default. The
    // settings reply reads both tables by rowid, so on fresh tables the order of the lists above
    // carries through to it.
    db.run("INSERT INTO states (id, name_ar, name_en) VALUES (?, ?, ?)", state_id, state.name_ar, state.name_en);
    for (const CitySeed& city : state.cities)
      db.run("INSERT INTO cities (id, state_id, name_ar, name_en, lat, lng) VALUES (?, ?, ?, ?, ?, ?)", db::new_id(),
             state_id, city.name_ar, city.name_en, city.lat, city.lng);
    // Adds up the listed cities, 45 in all; the inactive town inserted after the loop isn't
    // counted.
    cities += state.cities.size();
  }
  // A town the platform stopped serving: staff see it in the settings, the
  // forms no longer offer it.
  db.run(
      "INSERT INTO cities (id, state_id, name_ar, name_en, lat, lng, active) "
      "SELECT ?, id, 'أبو حمد', 'Abu Hamad', 19.5333, 33.3167, 0 FROM states WHERE name_en = 'River Nile'",
      db::new_id());
  // The insert just above finds its state by English name, so that name must match the entry in
  // sudan_states: with no match the SELECT yields no row and the town is left out, while this line
  // still reports the same totals.
  demo.out << "Service area: " << sudan_states.size() << " states of Sudan, " << cities << " cities.\n";
}

}  // namespace dv::seed
