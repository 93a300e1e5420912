#include "spreadsheet.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace dv::test {
namespace {

// Calc's CSV filter options: separators tab/comma/semicolon, text delimiter ",
// UTF-8, from line 1, standard column formats, English (US) numbers, quoted
// fields not forced to text, no special numbers, then (import) evaluate formulas.
constexpr const char* kCsvImport = "CSV:9/44/59,34,76,1,,1033,false,false,false,false,false,-1,true";

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string attribute(const std::string& tag, const std::string& name) {
  const auto at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return "";
  const auto begin = at + name.size() + 3;
  return tag.substr(begin, tag.find('"', begin) - begin);
}

std::string unescaped(const std::string& s) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    bool replaced = false;
    for (const auto& [entity, text] : entities) {
      const std::string_view e(entity);
      if (s.compare(i, e.size(), e) == 0) {
        out += text;
        i += e.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += s[i++];
  }
  return out;
}

// The text a cell's content shows: its paragraphs on lines, tabs, runs of
// spaces and line breaks as the characters they stand for, other markup and
// the layout between paragraphs dropped.
std::string shown_text(const std::string& content) {
  std::string out;
  bool in_paragraph = false, first_paragraph = true;
  for (std::size_t i = 0; i < content.size();) {
    if (content[i] != '<') {
      const auto next = std::min(content.find('<', i), content.size());
      if (in_paragraph) out += unescaped(content.substr(i, next - i));
      i = next;
      continue;
    }
    const auto end = content.find('>', i);
    const auto tag = content.substr(i, end - i + 1);
    if (tag.rfind("<text:p", 0) == 0 && (tag[7] == '>' || tag[7] == ' ')) {
      if (!first_paragraph) out += '\n';
      first_paragraph = false;
      in_paragraph = tag[tag.size() - 2] != '/';
    } else if (tag == "</text:p>") {
      in_paragraph = false;
    } else if (tag.rfind("<text:tab", 0) == 0) {
      out += '\t';
    } else if (tag.rfind("<text:line-break", 0) == 0) {
      out += '\n';
    } else if (tag.rfind("<text:s", 0) == 0 && (tag[7] == '/' || tag[7] == ' ')) {
      const auto count = attribute(tag, "text:c");
      out += std::string(count.empty() ? 1 : std::stoul(count), ' ');
    }
    i = end + 1;
  }
  return out;
}

}  // namespace

bool open_in_calc(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& csv_files) {
  // Its own home and profile, so runs never share one; a time-out, so a
  // stuck office fails the test instead of holding it.
  std::string command = "HOME=" + shell_quoted(dir.string()) + " timeout 180 soffice --headless --norestore" +
                        " -env:UserInstallation=" + shell_quoted("file://" + (dir / "profile").string()) +
                        " --infilter=" + shell_quoted(kCsvImport) + " --convert-to fods --outdir " +
                        shell_quoted(dir.string());
  for (const auto& file : csv_files) command += " " + shell_quoted(file.string());
  command += " > " + shell_quoted((dir / "soffice.log").string()) + " 2>&1";
  return std::system(command.c_str()) == 0;
}

Sheet read_sheet(const std::filesystem::path& fods) {
  std::ifstream in(fods);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Sheet sheet;
  const auto table_end = xml.find("</table:table>");
  for (auto row_at = xml.find("<table:table-row"); row_at < table_end;
       row_at = xml.find("<table:table-row", row_at + 1)) {
    const auto row_end = xml.find("</table:table-row>", row_at);
    std::vector<SheetCell> row;
    for (auto at = xml.find("<table:table-cell", row_at); at < row_end; at = xml.find("<table:table-cell", at + 1)) {
      const auto tag_end = xml.find('>', at);
      const auto tag = xml.substr(at, tag_end - at + 1);
      SheetCell cell{attribute(tag, "office:value-type"), "", attribute(tag, "office:value"),
                     unescaped(attribute(tag, "table:formula"))};
      if (tag[tag.size() - 2] != '/')
        cell.text = shown_text(xml.substr(tag_end + 1, xml.find("</table:table-cell>", at) - tag_end - 1));
      const auto repeated = attribute(tag, "table:number-columns-repeated");
      const std::size_t times = repeated.empty() ? 1 : std::stoul(repeated);
      // Empty cells may repeat out to the sheet's edge; those are dropped below.
      const bool empty = cell.type.empty() && cell.text.empty();
      row.insert(row.end(), empty ? std::min<std::size_t>(times, 64) : times, cell);
    }
    while (!row.empty() && row.back().type.empty() && row.back().text.empty()) row.pop_back();
    sheet.push_back(std::move(row));
  }
  while (!sheet.empty() && sheet.back().empty()) sheet.pop_back();
  return sheet;
}

}  // namespace dv::test
