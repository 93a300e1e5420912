/*
 * Finds a key by binary search, which needs the entries sorted bytewise; the result points into
 * the table, null when absent.
 */
#include "content/file_table.hpp"

#include <algorithm>

namespace dv::content {

const TableEntry* FileTable::find(std::string_view key) const {
  const auto it = std::lower_bound(entries.begin(), entries.end(), key,
                                   [](const TableEntry& e, std::string_view k) { return e.key < k; });
  return it != entries.end() && it->key == key ? &*it : nullptr;
}

}  // namespace dv::content
