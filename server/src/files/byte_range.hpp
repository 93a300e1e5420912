#pragma once
// The part of a stored file a Range header asks for ("bytes=0-499",
// "bytes=500-", "bytes=-500"). One range is what viewers ask for; a
// request for several gets the whole file, since several (possibly
// overlapping) ranges would each repeat the file in the answer.
#include <cstdint>
#include <string_view>

namespace dv::files {

struct ByteRange {
  enum class Kind { whole, part, unsatisfiable };
  Kind kind = Kind::whole;
  std::int64_t first = 0;
  std::int64_t length = 0;
};

// A header that is missing, malformed or names several ranges asks for
// the whole file; a range that starts past its end cannot be satisfied.
ByteRange byte_range(std::string_view header, std::int64_t size);

}  // namespace dv::files
