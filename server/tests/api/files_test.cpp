/*
 * Uploads pictures, documents and broken bytes, and checks what is stored, refused, served and
 * removed. The multipart bodies are put together by hand, so a file's name and claimed type can
 * contradict its content. An accepted upload returns an id, a signed-in request turns that id into
 * a signed address, and fetching the address returns the bytes without a token. Results are
 * checked in the files table and in the data directory, where the bytes lie under the id. The last
 * tests move the server's clock to see unused files go.
 */
#include <filesystem>

#include "../pictures.hpp"
#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/signed_url.hpp"
#include "harness.hpp"
#include "platform/clock.hpp"
#include "seed/picture.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

// The field errors of an answer; null when it has none.
Json fields_of(const Answer& answer) {
  // value() throws when called on anything but an object, so a body that is not one is caught
  // first and gives null.
  return answer.body.is_object() ? answer.body.value("error", Json::object()).value("fields", Json()) : Json();
}

// The words after each picture make its bytes run on past what the builder made; these uploads are
// still accepted, so trailing bytes do not spoil the type.
const std::string jpeg = pictures::jpeg(640, 480) + " picture";
const std::string png = pictures::png(640, 480) + " picture";
const std::string webp = pictures::webp_lossy(640, 480) + " picture";
const std::string pdf = "%PDF-1.7\n1 0 obj << >> endobj\n%%EOF\n"s;

struct Part {
  std::string name;
  std::string content;
  std::string filename;      // empty: a text part
  std::string content_type;  // what the client claims
};

// It must not occur inside the content of a part, because the receiver ends the part where it
// finds it.
constexpr const char* boundary = "dv-boundary-7MA4YWxkTrZu0gW";

// Each part is a boundary line, its headers, an empty line and the content; the closing boundary
// has two more dashes. Names are not escaped, so a quote in one would break the header. Content
// may hold zero bytes, since it is appended as a std::string.
std::string multipart(const std::vector<Part>& parts) {
  std::string body;
  for (const Part& part : parts) {
    body += "--"s + boundary + "\r\nContent-Disposition: form-data; name=\"" + part.name + "\"";
    if (!part.filename.empty()) body += "; filename=\"" + part.filename + "\"";
    body += "\r\n";
    if (!part.content_type.empty()) body += "Content-Type: " + part.content_type + "\r\n";
    body += "\r\n" + part.content + "\r\n";
  }
  return body + "--" + boundary + "--\r\n";
}

class Files : public ApiTest {
 protected:
  // With no claimed type, the file part carries no Content-Type header at all, which leaves the
  // server only the bytes to go by.
  Answer upload(const httplib::Headers& who, const std::string& purpose, const std::string& bytes,
                const std::string& filename = "upload.bin", const std::string& claimed = "") {
    return raw("POST", "/files", multipart({{"purpose", purpose, "", ""}, {"file", bytes, filename, claimed}}),
               "multipart/form-data; boundary="s + boundary, who);
  }
  // For tests that need a stored file and are not about uploading; a refusal is reported here with
  // the server's answer.
  std::string uploaded(const httplib::Headers& who, const std::string& bytes = png,
                       const std::string& purpose = "attachment") {
    const Answer answer = upload(who, purpose, bytes);
    EXPECT_EQ(answer.status, 201) << answer.body.dump();
    return answer.body["data"].value("id", "");
  }
  std::string user_id(const std::string& email) {
    auto row = db()->query("SELECT id FROM users WHERE email = ?", email);
    return row.step() ? row.text(0) : std::string();
  }
  // Counts rows of every purpose, so the tests compare it before and after an upload and do not
  // rely on what the seed holds.
  std::int64_t files_of(const std::string& email) {
    auto row = db()->query("SELECT count(*) FROM files WHERE owner_id = ?", user_id(email));
    row.step();
    return row.integer(0);
  }
  // A stored file's row alone, `age` seconds old: what an account already holds.
  void holds(const std::string& email, const std::string& purpose, std::int64_t size, std::int64_t age) {
    // No bytes are written to disk. The quota and the hourly rate go by the rows' size and age, so
    // a test can hold gigabytes at no cost.
    db()->run(
        "INSERT INTO files (id, owner_id, purpose, content_type, size, created_at) VALUES (?, ?, ?, 'image/png', ?, ?)",
        db::new_id(), user_id(email), purpose, size, auth::unix_now() - age);
  }
  // GET of a path on the server's origin, body kept as bytes.
  httplib::Result fetch(const std::string& path, const httplib::Headers& headers = {}) {
    // The result is empty when the connection fails, so tests check it before they read the
    // answer. No token is sent unless the caller passes one.
    httplib::Client client("127.0.0.1", port());
    return client.Get(path, headers);
  }
};

TEST_F(Files, TypeJudgedByContentAndPurpose) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  struct Case {
    const char* purpose;
    std::string bytes;
    const char* filename;
    const char* claimed;
    const char* stored_type;  // nullptr: refused with file_type
  };
  // The bytes decide: a PNG named and claimed as a PDF is stored as image/png, and HTML claimed as
  // a JPEG is refused. The purpose then narrows the choice, as a PDF passes for a licence or an
  // attachment but not for a product image or a vehicle photo.
  const Case cases[] = {
      {"product_image", jpeg, "a.jpg", "image/jpeg", "image/jpeg"},
      {"content_image", png, "a.png", "image/png", "image/png"},
      {"vehicle_photo", webp, "a.webp", "image/webp", "image/webp"},
      {"vehicle_licence", pdf, "licence.pdf", "application/pdf", "application/pdf"},
      {"attachment", pdf, "brief.pdf", "application/pdf", "application/pdf"},
      {"attachment", png, "misnamed.pdf", "application/pdf", "image/png"},
      {"product_image", pdf, "catalogue.pdf", "application/pdf", nullptr},
      {"vehicle_photo", pdf, "photo.jpg", "image/jpeg", nullptr},
      {"attachment", "GIF89a\x01\0\x01\0"s, "a.gif", "image/gif", nullptr},
      {"attachment", "<html><script>alert(1)</script></html>", "photo.jpg", "image/jpeg", nullptr},
      {"attachment", "<svg xmlns='http://www.w3.org/2000/svg'/>", "logo.svg", "image/svg+xml", nullptr},
      {"attachment", "", "empty.png", "image/png", nullptr},
  };
  for (const Case& c : cases) {
    const Answer answer = upload(org, c.purpose, c.bytes, c.filename, c.claimed);
    const std::string what = std::string(c.purpose) + " " + c.filename;
    if (c.stored_type) {
      // This one is an ASSERT because the next lines read the id, which a refused upload does not
      // have.
      ASSERT_EQ(answer.status, 201) << what << ": " << answer.body.dump();
      EXPECT_EQ(answer.body["data"]["id"].get<std::string>().size(), 26u) << what;
      EXPECT_EQ(answer.body["data"]["content_type"], c.stored_type) << what;
    } else {
      EXPECT_EQ(answer.status, 422) << what;
      EXPECT_EQ(answer.error_code(), "VALIDATION") << what;
      // Every refused case, the empty file among them, gives the same single error, and it is put
      // on the file field.
      EXPECT_EQ(answer.body["error"]["fields"], (Json{{"file", "file_type"}})) << what;
    }
  }
}

TEST_F(Files, MissingOrUnknownParts) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  const std::string type = "multipart/form-data; boundary="s + boundary;
  struct Case {
    const char* why;
    std::string body;
    std::string content_type;
    Json fields;
  };
  // The last case misses both parts and expects both errors together, so the server must not stop
  // at the first. A purpose that looks like a path is just another unknown value.
  const Case cases[] = {
      {"no purpose", multipart({{"file", png, "a.png", "image/png"}}), type, {{"purpose", "required"}}},
      {"unknown purpose",
       multipart({{"purpose", "receipt", "", ""}, {"file", png, "a.png", ""}}),
       type,
       {{"purpose", "invalid_value"}}},
      {"path as purpose",
       multipart({{"purpose", "../../etc", "", ""}, {"file", png, "a.png", ""}}),
       type,
       {{"purpose", "invalid_value"}}},
      {"no file", multipart({{"purpose", "attachment", "", ""}}), type, {{"file", "required"}}},
      {"JSON, not a form",
       R"({"purpose":"attachment"})",
       "application/json",
       {{"file", "required"}, {"purpose", "required"}}},
  };
  for (const Case& c : cases) {
    const Answer answer = raw("POST", "/files", c.body, c.content_type, org);
    EXPECT_EQ(answer.status, 422) << c.why << ": " << answer.body.dump();
    EXPECT_EQ(answer.body["error"]["fields"], c.fields) << c.why;
  }
}

TEST_F(Files, EightMegabytesAtMost) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  std::string largest = png;
  // The padding goes after the PNG header, so the type is still recognised and the size is all
  // that is tested. 8 MiB exactly passes and one byte more fails.
  largest.resize(8 * 1024 * 1024, 'x');
  EXPECT_EQ(upload(org, "content_image", largest).status, 201);

  const Answer over = upload(org, "content_image", largest + "x");
  EXPECT_EQ(over.status, 422);
  EXPECT_EQ(over.body["error"]["fields"], (Json{{"file", "file_too_large"}}));

  // Far past the request limit: refused whole, still with an envelope.
  std::string huge = png;
  // At 20 MiB the request itself is refused, with 413 and its own code, where a file slightly too
  // large gets 422 and a field error.
  huge.resize(20 * 1024 * 1024, 'x');
  const Answer refused = upload(org, "content_image", huge);
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.error_code(), "PAYLOAD_TOO_LARGE");
  EXPECT_EQ(call("GET", "/reference/states").status, 200) << "the server still serves";
}

TEST_F(Files, StoredUnderItsOwnIdNeverTheClientsName) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  // The name tries to climb out of the storage directory. The bytes must end up in a file named by
  // the id, with no extension.
  const Answer answer = upload(org, "attachment", pdf, "../../../escape.pdf");
  ASSERT_EQ(answer.status, 201);
  const std::string id = answer.body["data"]["id"];
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "files" / id));
  EXPECT_FALSE(std::filesystem::exists(data_dir().parent_path() / "escape.pdf"));
  // The whole data directory is walked, so a trace of the client's name is found in whichever
  // folder it might land.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir()))
    EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();
}

TEST_F(Files, OnlyActiveAccountsUpload) {
  EXPECT_EQ(upload({}, "attachment", png).status, 401);
  // This account can sign in, so the refusal is about its state: 403 and not the 401 of a caller
  // without a token.
  const Answer unverified = upload(bearer(sign_in("unverified@dunvelo.test")), "attachment", png);
  EXPECT_EQ(unverified.status, 403);
  EXPECT_EQ(unverified.error_code(), "ACCOUNT_INACTIVE");
}

TEST_F(Files, AddressOnlyForTheUploaderAndStaff) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  const std::string id = uploaded(org);
  struct Case {
    const char* who;  // "" for signed out
    int status;
  };
  // Other accounts get 404 where 403 would admit that the file exists. Only a caller who is not
  // signed in gets 401.
  const Case cases[] = {
      {"org@dunvelo.test", 200},     {"admin@dunvelo.test", 200},  {"employee@dunvelo.test", 200},
      {"company@dunvelo.test", 404}, {"driver@dunvelo.test", 404}, {"", 401},
  };
  for (const Case& c : cases) {
    // The first character is tested, so the empty string means no headers at all.
    const httplib::Headers who = *c.who ? bearer(sign_in(c.who)) : httplib::Headers{};
    const Answer answer = call("GET", "/files/" + id, std::nullopt, who);
    EXPECT_EQ(answer.status, c.status) << c.who;
    if (c.status == 200) {
      EXPECT_TRUE(answer.body["data"]["url"].get<std::string>().starts_with("/api/v1/files/" + id + "/content?"))
          << answer.body.dump();
      EXPECT_EQ(answer.header("Cache-Control"), "no-store") << "the address soon expires";
    }
  }
  // Someone else's file and no file at all look the same.
  const auto company = bearer(sign_in("company@dunvelo.test"));
  const Answer theirs = call("GET", "/files/" + id, std::nullopt, company);
  // The id has the right form but belongs to no file. The whole bodies are compared, so a
  // difference in code or wording would also fail.
  const Answer missing = call("GET", "/files/01J0000000000000000000000Z", std::nullopt, company);
  EXPECT_EQ(theirs.status, missing.status);
  EXPECT_EQ(theirs.body, missing.body);
}

// The account page promises that deleting the account removes its files.
TEST_F(Files, GoneWithTheAccountThatUploadedThem) {
  const Json driver = sign_in("driver@dunvelo.test");
  const std::string id = uploaded(bearer(driver), pdf);
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  // A file of another account, to show that the deletion removes the driver's files and no more.
  const std::string kept = uploaded(admin);
  // The address has to be fetched now, because the file can no longer be asked for once the
  // account is gone.
  const std::string url = call("GET", "/files/" + id, std::nullopt, admin).body["data"]["url"];

  ASSERT_EQ(call("DELETE", "/me", Json{{"password", demo_password}}, bearer(driver)).status, 204);
  EXPECT_EQ(call("GET", "/files/" + id, std::nullopt, admin).status, 404);
  // The signature is still good, so the answer is 404 for a missing file and not the 403 of a bad
  // link.
  EXPECT_EQ(fetch(url)->status, 404) << "an address handed out before";
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "files" / id));
  EXPECT_EQ(call("GET", "/files/" + kept, std::nullopt, admin).status, 200) << "others' files stay";
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "files" / kept));
}

TEST_F(Files, SignedAddressServesTheBytesSafely) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  const std::string id = uploaded(org, pdf);
  const std::string url = call("GET", "/files/" + id, std::nullopt, org).body["data"]["url"];

  const auto served = fetch(url);  // no token: the signature is the permission
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, pdf);
  EXPECT_EQ(served->get_header_value("Content-Type"), "application/pdf");
  // Tells the browser to keep to the declared type and not guess another from the content.
  EXPECT_EQ(served->get_header_value("X-Content-Type-Options"), "nosniff");
}

// Viewers ask for one range at a time; many ranges, overlapping or not,
// would repeat the file in one answer, so they get the file once.
TEST_F(Files, RangesGiveOnePartOrTheWholeFileOnce) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  std::string document = pdf;
  // Padded with spaces to 65536 bytes, so the last valid position is 65535 and a range starting at
  // 65536 is just past the end.
  document.resize(64 * 1024, ' ');
  const std::string id = uploaded(org, document);
  const std::string url = call("GET", "/files/" + id, std::nullopt, org).body["data"]["url"];
  const std::string size = std::to_string(document.size());

  // Both ends of a range are included, so 0-4 is five bytes, the length of "%PDF-".
  const auto head = fetch(url, {{"Range", "bytes=0-4"}});
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 206);
  EXPECT_EQ(head->body, "%PDF-");
  EXPECT_EQ(head->get_header_value("Content-Range"), "bytes 0-4/" + size);
  EXPECT_EQ(head->get_header_value("Accept-Ranges"), "bytes");

  // One hundred ranges, each covering the whole file. Answered part by part they would send 6.4
  // MiB for a file of 64 KiB; the answer must be a plain 200 with the file once.
  std::string overlapping = "bytes=0-";
  for (int i = 1; i < 100; ++i) overlapping += ",0-";
  const auto many = fetch(url, {{"Range", overlapping}});
  ASSERT_TRUE(many);
  EXPECT_EQ(many->status, 200);
  EXPECT_EQ(many->body.size(), document.size());
  EXPECT_EQ(many->get_header_value("Content-Type"), "application/pdf");

  const auto past = fetch(url, {{"Range", "bytes=" + size + "-"}});
  ASSERT_TRUE(past);
  EXPECT_EQ(past->status, 416);
  EXPECT_EQ(past->get_header_value("Content-Range"), "bytes */" + size);
  EXPECT_NE(past->body.find("RANGE_NOT_SATISFIABLE"), std::string::npos) << past->body;
}

TEST_F(Files, SignedAddressRefusedWhenAlteredOrExpired) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  const std::string id = uploaded(org);
  const std::string other = uploaded(org, jpeg);
  const std::string url = call("GET", "/files/" + id, std::nullopt, org).body["data"]["url"];
  // The 8 is the length of "expires=". Cutting at the first "&" and taking the rest after "sig="
  // relies on the address having the expiry first and the signature last.
  const auto expires_at = url.find("expires=") + 8;
  const std::string expires = url.substr(expires_at, url.find('&') - expires_at);
  const std::string sig = url.substr(url.find("sig=") + 4);

  // Signing with the server's own key file lets the test make an address that is truly signed but
  // already expired, which the API would not hand out.
  const auto signer = files::UrlSigner::from_key_file(data_dir() / "file-url.key");
  std::string flipped = sig;
  // The replacement depends on the old character, so the signature is sure to change even when it
  // starts with "A".
  flipped[0] = flipped[0] == 'A' ? 'B' : 'A';
  struct Case {
    const char* why;
    std::string path;
  };
  // The signature covers both the file's id and the expiry. Adding a 9 to the end of the expiry
  // makes it about ten times larger, and using the same query on another file changes the id;
  // neither fits the old signature.
  const Case cases[] = {
      {"signature changed", "/api/v1/files/" + id + "/content?expires=" + expires + "&sig=" + flipped},
      {"expiry pushed back", "/api/v1/files/" + id + "/content?expires=" + expires + "9&sig=" + sig},
      {"another file", "/api/v1/files/" + other + "/content?expires=" + expires + "&sig=" + sig},
      {"no signature", "/api/v1/files/" + id + "/content?expires=" + expires},
      {"no query", "/api/v1/files/" + id + "/content"},
      {"expired", signer.path(id, auth::unix_now() - 1)},
  };
  for (const Case& c : cases) {
    const auto answer = fetch(c.path);
    ASSERT_TRUE(answer) << c.why;
    EXPECT_EQ(answer->status, 403) << c.why;
    EXPECT_NE(answer->body.find("LINK_INVALID"), std::string::npos) << c.why << ": " << answer->body;
  }
  // The same signer with a time still ahead is accepted, which shows that the expired case failed
  // because of its time and not its key.
  EXPECT_EQ(fetch(signer.path(id, auth::unix_now() + 60))->status, 200) << "the server's own key signs";
}

TEST_F(Files, PicturesJudgedByTheSizeTheirHeadersDeclare) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  struct Case {
    const char* what;
    const char* purpose;
    std::string bytes;
    const char* refusal;  // nullptr: stored
  };
  // There are two bounds, one on each side and one on the pixels in all. 8192 by 4096 passes with
  // 33.5 million pixels, while 8000 by 6000 fails with 48 million though both sides are shorter
  // than 8192. A side of 8193 fails even when the other is only 100. A picture whose header is
  // missing or declares no pixels is refused as a wrong type, not as too large.
  const Case cases[] = {
      {"a phone photo", "product_image", pictures::jpeg(4032, 3024), nullptr},
      {"the demo picture", "product_image", seed::picture(200, 120, 40), nullptr},
      {"a sheet scanned flat", "vehicle_licence", pictures::png(8192, 4096), nullptr},
      {"a lossless drawing", "content_image", pictures::webp_lossless(1600, 900), nullptr},
      {"a document", "attachment", pdf, nullptr},
      {"16000 by 16000 in a small PNG", "product_image", pictures::png(16000, 16000), "image_too_large"},
      {"one side past the bound", "supplier_photo", pictures::png(8193, 100), "image_too_large"},
      {"long and thin", "content_image", pictures::webp_lossless(16384, 1), "image_too_large"},
      {"too many pixels within the sides", "vehicle_photo", pictures::jpeg(8000, 6000), "image_too_large"},
      {"a vast extended WebP canvas", "attachment", pictures::webp_extended(16000, 16000), "image_too_large"},
      {"a vast lossy WebP", "attachment", pictures::webp_lossy(16383, 16383), "image_too_large"},
      {"a PNG without its header", "product_image", "\x89PNG\r\n\x1A\n\0\0\0\0IEND\xAE\x42\x60\x82"s, "file_type"},
      {"a JPEG with scan data before any frame", "product_image", "\xFF\xD8\xFF\xDA\0\x08\x01\x01\0\0\x3F\0"s,
       "file_type"},
      {"a PNG declaring no pixels", "product_image", pictures::png(0, 480), "file_type"},
  };
  for (const Case& c : cases) {
    // Read anew for each case, because the accepted pictures before it have raised the count.
    const std::int64_t before = files_of("org@dunvelo.test");
    const Answer answer = upload(org, c.purpose, c.bytes);
    if (!c.refusal) {
      EXPECT_EQ(answer.status, 201) << c.what << ": " << answer.body.dump();
      continue;
    }
    EXPECT_EQ(answer.status, 422) << c.what;
    EXPECT_EQ(fields_of(answer), (Json{{"file", c.refusal}})) << c.what;
    EXPECT_EQ(files_of("org@dunvelo.test"), before) << c.what << ": nothing stored";
  }
}

TEST_F(Files, AnAccountStoresUpToItsQuota) {
  // The product just fits an int before it is widened. The multiples below, such as 4 * gib, would
  // not, and work only because gib is 64 bits wide.
  constexpr std::int64_t gib = 1024 * 1024 * 1024;
  constexpr std::int64_t week = 7 * 24 * 60 * 60;  // long stored: outside the hour's rate
  struct Case {
    const char* why;
    const char* who;
    const char* held_purpose;
    std::int64_t held;
    int status;
  };
  // Each case uses another account, so what one holds does not count against the next. The full
  // account has 100 bytes left, less than the picture needs, and the next one has 1 MiB.
  const Case cases[] = {
      {"full", "org@dunvelo.test", "attachment", gib - 100, 413},
      {"room left", "it.supplier@dunvelo.test", "vehicle_photo", gib - 1024 * 1024, 201},
      {"delivery proofs are not counted", "driver@dunvelo.test", "delivery_proof", 2 * gib, 201},
      {"payment receipts are not counted", "partner@dunvelo.test", "receipt", 2 * gib, 201},
      {"staff keep what their work needs", "admin@dunvelo.test", "content_image", 4 * gib, 201},
  };
  for (const Case& c : cases) {
    holds(c.who, c.held_purpose, c.held, week);
    const std::int64_t before = files_of(c.who);
    const Answer answer = upload(bearer(sign_in(c.who)), "attachment", png);
    EXPECT_EQ(answer.status, c.status) << c.why << ": " << answer.body.dump();
    // An accepted upload has nothing more to check; the rest looks at the refusal.
    if (c.status != 413) continue;
    EXPECT_EQ(answer.error_code(), "STORAGE_FULL") << c.why;
    EXPECT_EQ(fields_of(answer), (Json{{"file", "storage_full"}})) << c.why;
    EXPECT_EQ(files_of(c.who), before) << c.why << ": nothing stored";
  }
}

TEST_F(Files, UploadsOfAnHourHaveARate) {
  const std::string email = "org@dunvelo.test";
  const auto org = bearer(sign_in(email));
  const std::int64_t seeded = files_of(email);  // with the demo's records, days ago
  // An ASSERT, so the first refusal stops the test and names the upload that hit the limit too
  // early.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(upload(org, "attachment", png).status, 201) << i;

  // The language is added to a copy of the headers, so the message can be checked in English while
  // org stays as it was.
  httplib::Headers in_english = org;
  in_english.emplace("Accept-Language", "en");
  const Answer refused = upload(in_english, "attachment", png);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.error_code(), "UPLOADS_TOO_FAST");
  EXPECT_EQ(fields_of(refused), (Json{{"file", "uploads_too_fast"}}));
  EXPECT_TRUE(refused.body.dump().find("Too many uploads") != std::string::npos) << refused.body.dump();
  // atoi gives 0 for a missing or unreadable header, so the check for more than 0 also proves that
  // the header is there. The wait cannot exceed the hour being counted.
  const int wait = std::atoi(refused.header("Retry-After").c_str());
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, 3600);
  // The sixty accepted uploads are there and the refused one left no row.
  EXPECT_EQ(files_of(email), seeded + 60);

  // Bytes count as well as files: 200 MiB an hour.
  holds("food.supplier@dunvelo.test", "attachment", 200 * 1024 * 1024, 60);
  EXPECT_EQ(upload(bearer(sign_in("food.supplier@dunvelo.test")), "attachment", png).status, 429);
  // What was stored more than an hour ago no longer counts.
  holds("supplier@dunvelo.test", "attachment", 200 * 1024 * 1024, 2 * 60 * 60);
  EXPECT_EQ(upload(bearer(sign_in("supplier@dunvelo.test")), "attachment", png).status, 201);
  // Proofs and receipts come one to a delivery or a payment and are not counted.
  for (int i = 0; i < 100; ++i) holds("driver@dunvelo.test", "delivery_proof", 1024, 60);
  EXPECT_EQ(upload(bearer(sign_in("driver@dunvelo.test")), "attachment", png).status, 201);
  // Staff enter many records in a sitting; their rate is higher.
  for (int i = 0; i < 100; ++i) holds("employee@dunvelo.test", "attachment", 1024, 60);
  EXPECT_EQ(upload(bearer(sign_in("employee@dunvelo.test")), "attachment", png).status, 201);
}

// Gives the server a clock that the test can move, so a day passes without waiting. The clock must
// be in the config that the server starts with.
class UnusedFiles : public Files {
 protected:
  void configure(http::Config& config) override { config.clock = std::make_shared<platform::Clock>(true); }
  // A failed ASSERT in here leaves only this helper, not the test that called it, which then goes
  // on with the clock unmoved.
  void advance(std::int64_t seconds) {
    ASSERT_EQ(call("POST", "/test/clock", Json{{"advance_seconds", seconds}}).status, 200);
  }
  std::int64_t all_files() {
    auto row = db()->query("SELECT count(*) FROM files");
    row.step();
    return row.integer(0);
  }
  // True only when both the row and the bytes are there. A false answer does not say which one is
  // gone, so the test looks for the bytes separately.
  bool stored(const std::string& id) {
    auto row = db()->query("SELECT 1 FROM files WHERE id = ?", id);
    return row.step() && std::filesystem::exists(data_dir() / "files" / id);
  }
};

TEST_F(UnusedFiles, GoAfterADayUnlessARecordNamesThem) {
  const auto org = bearer(sign_in("org@dunvelo.test"));
  const std::int64_t seeded = all_files();
  const std::string unused = uploaded(org);
  const std::string used = uploaded(org);
  std::string city;
  {
    // The braces let go of the row as soon as the city's id is copied, before the request goes to
    // the server.
    auto row = db()->query("SELECT id FROM cities WHERE name_en = 'Khartoum'");
    ASSERT_TRUE(row.step());
    city = row.text(0);
  }
  // The request names one of the two files, and this is the only difference between them.
  const Answer request =
      call("POST", "/solution-requests",
           Json{{"description", "Water tanks"}, {"destination_city_id", city}, {"attachment_file_id", used}}, org);
  ASSERT_EQ(request.status, 201) << request.body.dump();

  advance(23 * 60 * 60);
  EXPECT_TRUE(stored(unused)) << "a form may still be filled in";

  // 23 and 2 hours make 25 since the upload, just past the day; the check before it was made an
  // hour short of it.
  advance(2 * 60 * 60);
  EXPECT_FALSE(stored(unused)) << "row and bytes";
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "files" / unused));
  EXPECT_EQ(call("GET", "/files/" + unused, std::nullopt, org).status, 404);
  EXPECT_TRUE(stored(used));
  EXPECT_EQ(call("GET", "/files/" + used, std::nullopt, org).status, 200);
  // One more than at the start: the file in use stayed and the unused one went. A demo file that
  // no record names would have been removed too and made the count too low.
  EXPECT_EQ(all_files(), seeded + 1) << "every demo file belongs to a record";
}

}  // namespace
}  // namespace dv::test
