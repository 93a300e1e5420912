/*
 * Checks four parts of file handling: turning a Range header into a span of bytes, judging a
 * content type by leading bytes, reading width and height from picture headers, and signing
 * download paths. The first three run tables of inputs through plain functions. The SignedUrl
 * tests cut the expiry and signature out of a signed path and hand them back to valid(), changed
 * or unchanged. The key file tests work in scratch directories and compare paths signed for one id
 * and expiry, because a different key would give a different signature.
 */
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../pictures.hpp"
#include "files/byte_range.hpp"
#include "files/file_type.hpp"
#include "files/pixel_size.hpp"
#include "files/signed_url.hpp"

namespace {

using namespace std::string_literals;

TEST(ByteRange, OneRangeOrTheWholeFile) {
  using Kind = dv::files::ByteRange::Kind;
  struct Case {
    const char* header;
    Kind kind;
    std::int64_t first = 0;
    std::int64_t length = 0;
  };
  // A suffix counts from the end: -100 starts at 1000 - 100 = 900, and -5000 is cut to all 1000
  // bytes but is still a part. A last position past the end is clamped, so 990-5000 gives 1000 -
  // 990 = 10 bytes. A well-formed range with no byte to give is unsatisfiable. Several ranges, a
  // backwards range, another unit, malformed text or a number too big for 64 bits fall back to the
  // whole file.
  const Case cases[] = {
      // of a 1000-byte file
      {"", Kind::whole},
      {"bytes=0-499", Kind::part, 0, 500},
      {"bytes=500-", Kind::part, 500, 500},
      {"bytes=-100", Kind::part, 900, 100},
      {"bytes=-5000", Kind::part, 0, 1000},
      {"bytes=990-5000", Kind::part, 990, 10},
      {"bytes=999-999", Kind::part, 999, 1},
      {"bytes=1000-", Kind::unsatisfiable},
      {"bytes=-0", Kind::unsatisfiable},
      {"bytes=0-9,0-9", Kind::whole},
      {"bytes=0-999,-1,500-", Kind::whole},
      {"bytes=5-2", Kind::whole},
      {"bytes=a-b", Kind::whole},
      {"bytes=-", Kind::whole},
      {"bytes=0-9x", Kind::whole},
      {"bytes=+1-2", Kind::whole},
      {"items=0-9", Kind::whole},
      {"bytes=99999999999999999999-", Kind::whole},
  };
  for (const Case& c : cases) {
    const auto range = dv::files::byte_range(c.header, 1000);
    EXPECT_EQ(range.kind, c.kind) << c.header;
    // Only a part has a first byte and length to compare; the other rows leave them at 0 without
    // expecting anything of them.
    if (c.kind != Kind::part) continue;
    EXPECT_EQ(range.first, c.first) << c.header;
    EXPECT_EQ(range.length, c.length) << c.header;
  }
  EXPECT_EQ(dv::files::byte_range("bytes=0-", 0).kind, Kind::unsatisfiable) << "an empty file has no bytes to give";
}

struct TypeCase {
  const char* name;
  // The s suffix on the literals keeps their embedded zero bytes; a plain C string would end at
  // the first one and cut the signature short.
  std::string bytes;
  const char* content_type;  // nullptr: refused
};

TEST(FileType, JudgesByLeadingBytes) {
  // RIFF is a container that other formats share, so the four bytes at offset 8 decide: WEBP is
  // accepted and WAVE refused. No file name is passed in, so an extension cannot sway the answer.
  const TypeCase cases[] = {
      {"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
      {"png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
      {"webp lossy", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
      {"webp lossless", "RIFF\x24\0\0\0WEBPVP8L"s, "image/webp"},
      {"pdf", "%PDF-1.7\n%\xE2\xE3"s, "application/pdf"},
      {"gif", "GIF89a\x01\0\x01\0"s, nullptr},
      {"riff wave is not webp", "RIFF\x24\0\0\0WAVEfmt "s, nullptr},
      {"html named .jpg", "<html><script>alert(1)</script>"s, nullptr},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"s, nullptr},
      {"truncated jpeg", "\xFF\xD8"s, nullptr},
      {"empty", ""s, nullptr},
      {"pdf marker not at start", " %PDF-1.4"s, nullptr},
  };
  for (const TypeCase& c : cases) {
    auto type = dv::files::content_type_of(c.bytes);
    // A missing type is compared as "none" below, so a wrongful refusal fails as a readable
    // mismatch instead of reading an empty optional.
    if (c.content_type == nullptr)
      EXPECT_FALSE(type.has_value()) << c.name;
    else
      EXPECT_EQ(type.value_or("none"), c.content_type) << c.name;
  }
}

TEST(FileType, PicturePurposesRefuseDocuments) {
  using dv::files::purpose_admits;
  for (const char* purpose : {"product_image", "content_image", "vehicle_photo"}) {
    EXPECT_TRUE(purpose_admits(purpose, "image/webp")) << purpose;
    EXPECT_FALSE(purpose_admits(purpose, "application/pdf")) << purpose;
  }
  for (const char* purpose : {"attachment", "vehicle_licence"}) {
    EXPECT_TRUE(purpose_admits(purpose, "image/jpeg")) << purpose;
    EXPECT_TRUE(purpose_admits(purpose, "application/pdf")) << purpose;
  }
  // An unknown purpose admits nothing, not even a picture type.
  EXPECT_FALSE(dv::files::is_purpose("receipt"));
  EXPECT_FALSE(purpose_admits("../etc", "image/png"));
}

TEST(PixelSize, ReadFromTheHeaderAlone) {
  namespace pictures = dv::test::pictures;
  // The cut at 20 is 2 bytes of SOI plus 18 of the JFIF segment, which lets the cases put other
  // segments between the start and the frame. The 1 by 1 size is dropped with the rest; the 300 by
  // 200 expected below comes from frame.
  const std::string jpeg_start = pictures::jpeg(1, 1).substr(0, 20);  // SOI and JFIF
  const std::string frame = pictures::jpeg(300, 200).substr(20);
  struct Case {
    const char* name;
    const char* type;
    std::string bytes;
    // The largest WebP sizes follow from the field widths: lossy stores 14 bits as they are, up to
    // 16383; lossless stores the size minus one in 14 bits, up to 16384; extended does so in 24
    // bits, up to 1 << 24.
    std::int64_t width;  // 0: no size
    std::int64_t height;
  };
  // A JPEG segment's length counts its own two bytes, so FF C4 00 04 carries just 01 02 before the
  // frame. A length of FF FF reaches past the end and must give no size. A PNG's height fills
  // bytes 20 to 23 counted from 0, so a cut to 23 bytes loses its last byte.
  const Case cases[] = {
      {"png", "image/png", pictures::png(16000, 16000), 16000, 16000},
      {"png of the largest width", "image/png", pictures::png(0x7FFFFFFF, 1), 0x7FFFFFFF, 1},
      {"jpeg", "image/jpeg", pictures::jpeg(4032, 3024), 4032, 3024},
      {"jpeg, progressive frame", "image/jpeg", jpeg_start + "\xFF\xC2"s + frame.substr(2), 300, 200},
      {"jpeg, tables first", "image/jpeg", jpeg_start + "\xFF\xC4\0\x04\x01\x02"s + frame, 300, 200},
      {"jpeg, fill bytes", "image/jpeg", jpeg_start + "\xFF\xFF"s + frame, 300, 200},
      {"webp lossy", "image/webp", pictures::webp_lossy(16383, 16383), 16383, 16383},
      {"webp lossless", "image/webp", pictures::webp_lossless(16384, 16384), 16384, 16384},
      {"webp extended", "image/webp", pictures::webp_extended(1 << 24, 3), 1 << 24, 3},
      {"png cut short", "image/png", pictures::png(10, 10).substr(0, 23), 0, 0},
      {"png, another chunk first", "image/png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDX"s + std::string(13, '\x01'), 0, 0},
      {"png of no width", "image/png", pictures::png(0, 10), 0, 0},
      {"jpeg, scan before any frame", "image/jpeg", jpeg_start + "\xFF\xDA\0\x02"s + frame, 0, 0},
      {"jpeg, frame cut short", "image/jpeg", jpeg_start + frame.substr(0, 6), 0, 0},
      {"jpeg, segment running past the end", "image/jpeg", jpeg_start + "\xFF\xE1\xFF\xFF"s + frame, 0, 0},
      {"jpeg, not a marker", "image/jpeg", jpeg_start + "\x00"s + frame, 0, 0},
      {"webp, lossy without start code", "image/webp", pictures::riff("VP8 ", std::string(10, '\0')), 0, 0},
      {"webp, unknown chunk", "image/webp", pictures::riff("ALPH", std::string(10, '\0')), 0, 0},
      {"webp cut short", "image/webp", pictures::webp_extended(5, 5).substr(0, 28), 0, 0},
      {"a pdf has no pixels", "application/pdf", "%PDF-1.7\n"s, 0, 0},
  };
  for (const Case& c : cases) {
    const auto size = dv::files::pixel_size(c.type, c.bytes);
    if (c.width == 0) {
      EXPECT_FALSE(size.has_value()) << c.name;
      continue;
    }
    // An assertion, because the size is dereferenced next.
    ASSERT_TRUE(size.has_value()) << c.name;
    EXPECT_EQ(size->width, c.width) << c.name;
    EXPECT_EQ(size->height, c.height) << c.name;
  }
}

class SignedUrl : public ::testing::Test {
 protected:
  // Repeats one byte through the whole key, so key(7) and key(8) are two different keys that stay
  // the same from run to run.
  static dv::files::UrlSigner::Key key(unsigned char fill) {
    dv::files::UrlSigner::Key k;
    k.fill(fill);
    return k;
  }
  dv::files::UrlSigner signer{key(7)};
  const std::string id = "01J0000000000000000000000A";

  // Splits "/api/v1/files/{id}/content?expires=E&sig=S" into E and S.
  static std::pair<std::string, std::string> query_of(const std::string& path) {
    // 8 and 4 are the lengths of "expires=" and "sig=". The signature is taken to the end of the
    // path, so it has to be the last parameter.
    const auto expires_at = path.find("expires=") + 8;
    const auto amp = path.find('&', expires_at);
    return {path.substr(expires_at, amp - expires_at), path.substr(path.find("sig=") + 4)};
  }
};

TEST_F(SignedUrl, PathNamesTheFileOnTheApi) {
  const std::string path = signer.path(id, 1000);
  // Searching backwards from position 0 can only match at the start, so this tests the prefix and
  // leaves the signature open.
  EXPECT_EQ(path.rfind("/api/v1/files/" + id + "/content?expires=1000&sig=", 0), 0u) << path;
}

TEST_F(SignedUrl, ValidUntilItsExpiryAndNotAfter) {
  auto [expires, sig] = query_of(signer.path(id, 1000));
  // The expiry second itself is still valid: a path for 1000 holds at 1000 and fails at 1001.
  EXPECT_TRUE(signer.valid(id, expires, sig, 999));
  EXPECT_TRUE(signer.valid(id, expires, sig, 1000));
  EXPECT_FALSE(signer.valid(id, expires, sig, 1001));
}

TEST_F(SignedUrl, RefusesAnythingAltered) {
  auto [expires, sig] = query_of(signer.path(id, 1000));
  std::string flipped = sig;
  // Picks a letter that differs from the one in place, so the signature really changes whatever it
  // was.
  flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
  const std::string other_id = "01J0000000000000000000000B";
  // The time is 0 throughout, long before the expiry, so lateness cannot be the reason for a
  // refusal.
  EXPECT_FALSE(signer.valid(other_id, expires, sig, 0)) << "another file";
  EXPECT_FALSE(signer.valid(id, "2000", sig, 0)) << "later expiry";
  EXPECT_FALSE(signer.valid(id, "01000", sig, 0)) << "same number, other text";
  EXPECT_FALSE(signer.valid(id, "1000x", sig, 0)) << "not a number";
  EXPECT_FALSE(signer.valid(id, expires, flipped, 0)) << "changed signature";
  EXPECT_FALSE(signer.valid(id, expires, sig.substr(1), 0)) << "short signature";
  EXPECT_FALSE(signer.valid(id, expires, "", 0)) << "no signature";
  EXPECT_FALSE(dv::files::UrlSigner(key(8)).valid(id, expires, sig, 0)) << "other key";
}

TEST(UrlSignerKeyFile, MadeOnceKeptPrivateAndReused) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("dv-key-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "file-url.key";

  // The directory starts empty, so this first call has to make the key file and the next one has
  // to read it.
  const std::string path = dv::files::UrlSigner::from_key_file(file).path("x", 5);
  EXPECT_EQ(dv::files::UrlSigner::from_key_file(file).path("x", 5), path)
      << "a restart keeps handing out the same addresses";
  EXPECT_EQ(std::filesystem::file_size(file), 32u);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A key file of the wrong size is an error and is not replaced: a new key would void the paths
  // already handed out.
  std::filesystem::resize_file(file, 5);
  EXPECT_THROW(dv::files::UrlSigner::from_key_file(file), std::runtime_error);
  std::filesystem::remove_all(dir);
}

TEST(UrlSignerKeyFile, RacingFirstStartsAgreeOnOneKey) {
  for (int round = 0; round < 20; ++round) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("dv-key-race-" + std::to_string(::getpid()) + "-" + std::to_string(round));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Sized before the threads start, so the references they hold stay valid; each thread writes
    // only its own element and needs no lock.
    std::vector<std::string> paths(8);
    std::vector<std::thread> threads;
    for (auto& path : paths)
      threads.emplace_back([&path, &dir] { path = dv::files::UrlSigner::from_key_file(dir / "k").path("x", 5); });
    for (auto& thread : threads) thread.join();
    // A thread that signed with a key other than the one that ended up shared would show here as a
    // different path.
    for (const auto& path : paths) EXPECT_EQ(path, paths[0]) << "round " << round;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
