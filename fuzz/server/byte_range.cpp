// A Range header against stored files of chosen sizes (the first byte picks
// the size): a part is always inside the file and never empty.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "files/byte_range.hpp"

using dv::files::ByteRange;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr std::int64_t kSizes[] = {
      0, 1, 2, 499, 500, 1000, 8 * 1024 * 1024, std::numeric_limits<std::int64_t>::max()};
  const auto file_size = kSizes[data[0] % std::size(kSizes)];
  const std::string_view header(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto range = dv::files::byte_range(header, file_size);
  if (range.kind == ByteRange::Kind::part &&
      (range.first < 0 || range.length < 1 || range.first > file_size - range.length))
    std::abort();
  return 0;
}
