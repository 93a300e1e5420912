#pragma once
// The console's files, compressed with Brotli at build time, and the
// 'sha256-…' sources of its scripts. The library dv_console_table (or a
// fixture table in tests) defines console_table().
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace dv::content {

struct TableEntry {
  std::string_view key;  // path without the leading "/", e.g. "assets/index.js"
  std::span<const std::uint8_t> brotli;
  std::size_t size = 0;  // decompressed, so an answer is decoded once into its final buffer
};

struct FileTable {
  std::span<const TableEntry> entries;              // sorted by key
  std::span<const std::string_view> script_hashes;  // "'sha256-…'"

  const TableEntry* find(std::string_view key) const;
};

const FileTable& console_table();

}  // namespace dv::content
