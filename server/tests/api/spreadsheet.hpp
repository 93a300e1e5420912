#pragma once
// CSV files opened by LibreOffice Calc as a person opening them would, and the
// sheets it made read back cell by cell.
#include <filesystem>
#include <string>
#include <vector>

namespace dv::test {

struct SheetCell {
  std::string type;     // office:value-type: "string", "float", ... ("" for an empty cell)
  std::string text;     // what the cell shows
  std::string value;    // office:value of a number
  std::string formula;  // table:formula, "" when the cell is no formula
};
using Sheet = std::vector<std::vector<SheetCell>>;  // rows of cells, trailing empty ones left out

// Opens every file with Calc's CSV import as its dialog offers it (tab, comma
// and semicolon separators, double quotes, UTF-8, formulas evaluated) and
// saves each as a flat sheet beside it (name.fods), in one headless run with
// a profile of its own under `dir`. False when Calc could not be run.
bool open_in_calc(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& csv_files);

// The first sheet of a flat OpenDocument spreadsheet.
Sheet read_sheet(const std::filesystem::path& fods);

}  // namespace dv::test
