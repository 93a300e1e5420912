/*
 * Checks how a request for a console file becomes an answer: the path is resolved to a key in the
 * file table, the entry is decompressed, its type is chosen from bytes and path, and HTML gets the
 * security policy header. Tests on the built-in table compare bodies with the same files read from
 * the test data folder, while the damaged-entry test builds one-entry tables of its own. The
 * policy string itself is tested for what a server or map tile address adds to it.
 */
#include <fstream>
#include <iterator>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "config/host_config.hpp"
#include "content/serve.hpp"

namespace dv::content {
namespace {

// The second value is the origin that answers must repeat in Access-Control-Allow-Origin.
const ServeSettings kSettings{config::content_security_policy("https://api.dunvelo.sd"), "dunvelo://localhost"};

// Gives the first header whose name matches exactly, case included. An absent header and an empty
// one both read as "", and the policy tests below use that to mean "no header".
std::string header(const Response& r, const std::string& name) {
  for (const auto& [n, v] : r.headers)
    if (n == name) return v;
  return {};
}

std::string text(const Response& r) { return {r.body.begin(), r.body.end()}; }

// A file that can't be opened reads as an empty string, so a wrong key shows up as a body mismatch
// and not as an error of its own.
std::string fixture(const std::string& key) {
  std::ifstream in(std::string(DV_TEST_DATA) + "/dist/" + key, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The steps are the key as asked, key + ".html", key + "/index.html", and last the main page. For
// "/docs/" the slash goes first, "docs" and "docs.html" match nothing, and "docs/index.html" does.
// Query and fragment are cut off before the lookup, and a name that matches nothing yields
// index.html, not an error.
TEST(PathResolution, FindsTheKeyByTheStepsInOrder) {
  const struct {
    const char* request;
    const char* key;
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/en/sign-in", "index.html"},  // a screen address names no file
      {"/assets/index-Fx1.js", "assets/index-Fx1.js"},
      {"/assets/index-Fx1.js?v=3#top", "assets/index-Fx1.js"},
      {"/assets/index%2DFx1.js", "assets/index-Fx1.js"},  // percent-decoded
      {"/about", "about.html"},                           // key + ".html"
      {"/docs/", "docs/index.html"},                      // trailing "/" dropped, key + "/index.html"
      {"/docs", "docs/index.html"},
      {"/robots.txt/", "robots.txt"},
      {"/missing.js", "index.html"},
      {"/%zz", "index.html"},  // malformed escape kept, then the page
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_key(console_table(), c.request), c.key) << c.request;
}

TEST(ContentServing, AnswersWithTheDecompressedBytesAndTheTypeOfEachKindOfFile) {
  const struct {
    const char* request;
    const char* type;
    const char* file;
  } cases[] = {
      {"/", "text/html", "index.html"},
      {"/en/sign-in?x=1", "text/html", "index.html"},
      {"/assets/index-Fx1.js", "text/javascript", "assets/index-Fx1.js"},
      {"/assets/chunk-Fx2.mjs", "text/javascript", "assets/chunk-Fx2.mjs"},
      {"/assets/index-Fx1.css", "text/css", "assets/index-Fx1.css"},
      {"/assets/plex-arabic-400.woff2", "application/font-woff", "assets/plex-arabic-400.woff2"},
      {"/assets/belanosima-400.woff", "application/font-woff", "assets/belanosima-400.woff"},
      {"/img/share.png", "image/png", "img/share.png"},
      {"/img/team.webp", "image/webp", "img/team.webp"},
      // Starts like HTML (a comment) but an svg path is never sniffed.
      {"/favicon.svg", "image/svg+xml", "favicon.svg"},
      {"/robots.txt", "text/plain", "robots.txt"},
      {"/export.csv", "text/csv", "export.csv"},
      {"/about", "text/html", "about.html"},
  };
  // Status, type, body and origin header are checked together, so a row fails if the right bytes
  // come with the wrong type. A screen address such as "/en/sign-in" answers 200 with the main
  // page.
  for (const auto& c : cases) {
    const auto r = serve(console_table(), kSettings, c.request);
    EXPECT_EQ(r.status, 200) << c.request;
    EXPECT_EQ(r.content_type, c.type) << c.request;
    EXPECT_EQ(text(r), fixture(c.file)) << c.request;
    EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), "dunvelo://localhost") << c.request;
  }
}

std::vector<std::uint8_t> brotli(const std::string& bytes) {
  // `size` goes into the encoder as the buffer's capacity and comes back as the length written,
  // which is why `out` is cut to it afterwards. Without the cut the stream would end in unused
  // zero bytes.
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// Each answer is decoded into a buffer of the size the table states, so an
// entry whose stream or size is off must be refused, not served cut or padded.
TEST(ContentServing, RefusesAnEntryWhoseStreamOrSizeIsOff) {
  const std::string page = "<!doctype html><p>" + std::string(3000, 'x') + "</p>";
  const auto good = brotli(page);
  auto flipped = good;
  // XOR with a non-zero value is certain to change the byte, so this stream always differs from
  // the good one.
  flipped[flipped.size() / 2] ^= 0x5a;
  const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // Compressing no bytes still gives a stream of at least one byte, so an empty file has a real
  // stream and a stated size of 0.
  const auto empty = brotli("");
  const struct {
    const char* name;
    // A view only: the vectors above own the bytes and must outlive the table.
    std::span<const std::uint8_t> stream;
    std::size_t size;
    int status;
    std::string body;
  } cases[] = {
      {"intact", good, page.size(), 200, page},
      {"empty file", empty, 0, 200, ""},
      {"stated size too small", good, page.size() - 1, 500, ""},
      {"stated size too large", good, page.size() + 1, 500, ""},
      {"empty stream for a non-empty file", empty, 1, 500, ""},
      {"damaged stream", flipped, page.size(), 500, ""},
      {"truncated stream", truncated, page.size(), 500, ""},
  };
  for (const auto& c : cases) {
    // The entry is stored under index.html because the request "/" resolves to that key.
    const TableEntry entries[] = {{"index.html", c.stream, c.size}};
    const FileTable table{entries, {}};
    const auto r = serve(table, kSettings, "/");
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(text(r), c.body) << c.name;
    // The policy header must be there exactly when the status is 200. The comparison reads "header
    // is empty" equals "answer failed".
    EXPECT_EQ(header(r, "Content-Security-Policy").empty(), c.status != 200) << c.name;
  }
}

TEST(ContentType, FallsBackToThePathEnding) {
  // Two letters match no known file signature, so only the path ending can decide the type.
  const std::vector<std::uint8_t> plain{'h', 'i'};
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"a.ico", "image/vnd.microsoft.icon"},
      {"a.json", "application/json"},
      {"a.jsonld", "application/ld+json"},
      {"a.mp4", "video/mp4"},
      {"a.rtf", "application/rtf"},
      {"a.bin", "application/octet-stream"},
      {"a.TXT", "text/plain"},
      {"a.unknown", "text/html"},
      {"noextension", "text/html"},
      {"dir.v2/file", "text/html"},
      {"a.", "text/html"},
  };
  // The ending is compared without regard to case ("a.TXT"). Only a dot in the last path segment
  // counts: in "dir.v2/file" it belongs to the folder, so the file has no ending and gets
  // text/html, as unknown endings do.
  for (const auto& c : cases) EXPECT_EQ(content_type(c.path, plain), c.type) << c.path;
}

TEST(ContentType, SniffsHtmlOnlyAtAKnownTag) {
  // The .txt path makes text/plain the fallback, so a text/html result can only come from the
  // bytes.
  const auto type_of = [](std::string body) {
    return content_type("x.txt", std::vector<std::uint8_t>(body.begin(), body.end()));
  };
  // Leading white space is skipped and the tag name matches in either case. A tag at the very end
  // of the data, like "<!doctype" below, has no character after it to end the name and doesn't
  // count.
  EXPECT_EQ(type_of("  \n<!DOCTYPE html>"), "text/html");
  EXPECT_EQ(type_of("<HTML lang=ar>"), "text/html");
  EXPECT_EQ(type_of("<article>"), "text/plain");  // "<a" must be followed by space or '>'
  EXPECT_EQ(type_of("<!doctype"), "text/plain");
}

TEST(PolicyHeader, OnlyHtmlCarriesThePolicyWithEveryScriptHash) {
  // This is the base policy with a script-src part appended, which lists both hashes for any HTML
  // page, whichever page is asked for.
  const std::string expected =
      "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
      "img-src 'self' data: blob: https:; connect-src 'self' ipc: http://ipc.localhost https:; "
      "script-src 'self' 'sha256-ogmL2SsQv4uBbSS3VWsc6MSah50TBIkGXvEFHBfgQvY=' "
      "'sha256-sVDfjcLjdKkEus//94c+kd9XEr1h1Qs+FzWKRlKT+98='";
  // "/missing.svg" belongs here because it falls back to index.html: what is served decides on the
  // header, not the ending that was asked for.
  for (const auto* path : {"/", "/index.html", "/en/sign-in", "/about", "/missing.svg"})
    EXPECT_EQ(header(serve(console_table(), kSettings, path), "Content-Security-Policy"), expected) << path;
  for (const auto* path : {"/assets/index-Fx1.js", "/favicon.svg", "/img/share.png"})
    EXPECT_EQ(header(serve(console_table(), kSettings, path), "Content-Security-Policy"), "") << path;
}

TEST(PolicyHeader, TheBasePolicyHas163CharactersAndGainsOnlyAnHttpServerOrigin) {
  // An https server adds nothing, since img-src and connect-src already admit https: as a whole.
  // The plain http origin below has to be named in both.
  EXPECT_EQ(config::content_security_policy("https://api.dunvelo.sd").size(), 163u);
  EXPECT_EQ(config::content_security_policy("http://127.0.0.1:8787"),
            "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
            "img-src 'self' data: blob: https: http://127.0.0.1:8787; "
            "connect-src 'self' ipc: http://ipc.localhost https: http://127.0.0.1:8787");
}

// The host must match as a whole: "127.0.0.1.example.sd" starts like the loopback address but is
// another host, so it adds nothing. A tile origin goes to img-src alone and leaves connect-src as
// it was.
TEST(PolicyHeader, MapTilesOverPlainHttpAreAdmittedOnlyFromLoopback) {
  const std::string base = config::content_security_policy("https://api.dunvelo.sd");
  struct Case {
    const char* tile_url;
    const char* added;  // to img-src, or "" for none
  };
  for (const Case& c :
       {Case{"https://tile.openstreetmap.org/{z}/{x}/{y}.png", ""},
        Case{"http://127.0.0.1:9000/{z}/{x}/{y}.png", "http://127.0.0.1:9000"},
        Case{"http://localhost:9000/t/{z}/{x}/{y}.png", "http://localhost:9000"},
        Case{"http://tiles.example.sd/{z}/{x}/{y}.png", ""}, Case{"http://127.0.0.1.example.sd/{z}/{x}/{y}.png", ""}}) {
    std::string expected = base;
    // Inserting just before "; connect-src" puts the origin at the end of the img-src list.
    if (*c.added) expected.insert(expected.find("; connect-src"), std::string(" ") + c.added);
    EXPECT_EQ(config::content_security_policy("https://api.dunvelo.sd", c.tile_url), expected) << c.tile_url;
  }
}

}  // namespace
}  // namespace dv::content
