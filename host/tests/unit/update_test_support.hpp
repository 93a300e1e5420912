#pragma once
// Artifacts for update tests: ZIP archives and minisign signatures made at
// test time with a throwaway key pair.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sodium.h>
#include <zip.h>

namespace dv::test {

inline std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string base64(const std::string& text) {
  std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dv-host-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ZipEntry {
  std::string name;
  std::string content;
  std::uint32_t unix_mode = 0;  // st_mode with its file type; 0: libzip's default
};

inline std::vector<std::uint8_t> make_zip(const std::vector<ZipEntry>& files) {
  TempDir dir;
  const auto path = dir.path() / "archive.zip";
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, content, unix_mode] : files) {
    const auto index =
        zip_file_add(zip, name.c_str(), zip_source_buffer(zip, content.data(), content.size(), 0), ZIP_FL_OVERWRITE);
    if (unix_mode != 0) zip_file_set_external_attributes(zip, index, 0, ZIP_OPSYS_UNIX, unix_mode << 16);
  }
  zip_close(zip);
  return bytes_of(read_text(path));
}

// A minisign key pair made with the minisign tool, for signing test files.
class SigningKey {
 public:
  SigningKey() {
    run("-G -W -p " + quoted(dir_.path() / "key.pub") + " -s " + quoted(dir_.path() / "key.sec"));
    public_key_file_ = read_text(dir_.path() / "key.pub");
  }

  // Base64 of the public-key file: the form the host is configured with.
  std::string public_key() const { return base64(public_key_file_); }

  // Base64 of the signature file for `content`.
  std::string sign(const std::string& content, const std::string& trusted_comment, bool legacy = false) const {
    const auto file = dir_.path() / "artifact";
    std::ofstream(file, std::ios::binary) << content;
    run(std::string("-S") + (legacy ? " -l" : "") + " -s " + quoted(dir_.path() / "key.sec") + " -m " + quoted(file) +
        " -x " + quoted(dir_.path() / "artifact.minisig") + " -t " + quoted(trusted_comment));
    return base64(read_text(dir_.path() / "artifact.minisig"));
  }

 private:
  static std::string quoted(const std::filesystem::path& p) { return quoted(p.string()); }
  static std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }
  static void run(const std::string& args) {
    const std::string command = std::string(DV_MINISIGN) + " " + args + " > /dev/null 2>&1 < /dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign failed: " + command);
  }

  TempDir dir_;
  std::string public_key_file_;
};

}  // namespace dv::test
