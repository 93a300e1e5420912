#pragma once
// Seals two-step keys before they are stored, with a server key kept in
// the data directory (owner read/write only), so a copy of the database
// alone does not give away anyone's second step.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace dv::auth {

class KeyBox {
 public:
  static KeyBox from_key_file(const std::filesystem::path& file);  // made at first use

  std::string seal(std::string_view plain) const;   // base64
  std::string open(std::string_view sealed) const;  // throws when tampered with

 private:
  explicit KeyBox(const std::array<unsigned char, 32>& key) : key_(key) {}
  std::array<unsigned char, 32> key_;
};

// The box of the two-step keys of a data directory.
inline KeyBox two_step_box(const std::filesystem::path& data_dir) {
  return KeyBox::from_key_file(data_dir / "two-step.key");
}

}  // namespace dv::auth
