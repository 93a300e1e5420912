// Site content as staff edit it: both languages before publishing, team
// photos, what the public endpoints show, contact details, the contact form
// with its trap and throttle, the messages, and the audit of each change.
#include "files/store.hpp"
#include "harness.hpp"

namespace dv::test {
namespace {

using namespace std::string_literals;

class ContentAdmin : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    staff_ = bearer(sign_in("employee@dunvelo.test"));  // both staff roles edit content
  }

  // The first column of the first row, or an empty string when there is no row. An empty argument
  // means the statement has no placeholder, so an empty string cannot be bound through this.
  std::string one(const std::string& sql, const std::string& arg = "") {
    auto row = arg.empty() ? db()->query(sql) : db()->query(sql, arg);
    return row.step() ? row.text(0) : std::string();
  }
  // std::stoi throws on an empty string, so the statement must give a row with a number, as
  // count(*) does even when nothing matches.
  int count(const std::string& sql, const std::string& arg = "") { return std::stoi(one(sql, arg)); }

  // Writes to the file store directly instead of through a request, so a test can pair any owner
  // with any purpose, for example a client with a site picture. The address must belong to an
  // existing user.
  std::string upload(const std::string& email, const std::string& purpose) {
    const std::string owner = one("SELECT id FROM users WHERE email = ?", email);
    return files::store_file(*db(), data_dir(), owner, purpose, "image/png", "\x89PNG\r\n\x1a\n picture"s).id;
  }

  // A member valid in both languages, which tests send as it is or with a field changed. It has no
  // "sort", so a created member gets the default that the audit test expects to be 0.
  Json member(bool published, Json photo = nullptr) {
    return {{"name_ar", "ليلى"},        {"name_en", "Layla"},     {"title_ar", "محاسبة"},
            {"title_en", "Accountant"}, {"published", published}, {"photo_file_id", std::move(photo)}};
  }

  // The highest id counts as the newest entry. The result is an object of changed fields, each
  // with its old and new value, such as "sort": [0, 5], or null when nothing was recorded for the
  // action.
  Json changes_of_last(const std::string& action) {
    const std::string changes = one("SELECT changes FROM audit_log WHERE action = ? ORDER BY id DESC LIMIT 1", action);
    return changes.empty() ? Json(nullptr) : Json::parse(changes);
  }

  httplib::Headers staff_;
};

TEST_F(ContentAdmin, PublishingNeedsBothLanguagesDraftsOne) {
  const Json page = {
      {"title_ar", "من نحن"}, {"title_en", "About us"}, {"body_ar", "نص"}, {"body_en", "Text"}, {"published", true}};
  const Json faq = {{"question_ar", "سؤال؟"},
                    {"question_en", "Question?"},
                    {"answer_ar", "جواب"},
                    {"answer_en", "Answer"},
                    {"published", true}};
  // One kind of content with a body that could be published as it stands; the loop spoils copies
  // of it, so each refusal comes from the field just changed.
  struct Record {
    const char* name;
    const char* method;
    const char* path;
    Json body;
    std::vector<std::pair<const char*, const char*>> pairs;  // each text's two languages
    // The status of a successful save: 200 for the page, which is put under a known slug, and 201
    // for the kinds that are posted and get a new id.
    int created;
  };
  const Record records[] = {
      {"page", "PUT", "/content/pages/about", page, {{"title_ar", "title_en"}, {"body_ar", "body_en"}}, 200},
      {"member", "POST", "/content/team", member(true), {{"name_ar", "name_en"}, {"title_ar", "title_en"}}, 201},
      {"question", "POST", "/content/faqs", faq, {{"question_ar", "question_en"}, {"answer_ar", "answer_en"}}, 201},
  };
  for (const Record& r : records) {
    for (const auto& [ar, en] : r.pairs) {
      // Each language is taken away in turn, so the rule is shown to work in both directions.
      for (const char* emptied : {ar, en}) {
        SCOPED_TRACE(std::string(r.name) + " without " + emptied);
        Json body = r.body;
        // Blanks instead of an empty string: a text made only of spaces has to count as missing.
        body[emptied] = "  ";
        Answer answer = call(r.method, r.path, body, staff_);
        EXPECT_EQ(answer.status, 422);
        // Only the missing language is named; the one that was filled in carries no error.
        EXPECT_EQ(answer.body["error"]["fields"], (Json{{emptied, "both_languages"}}));
        // Nothing but the flag changes, so the same body passing now shows that the rule belongs
        // to publishing and not to saving.
        body["published"] = false;
        answer = call(r.method, r.path, body, staff_);
        EXPECT_EQ(answer.status, r.created) << "a draft may wait for its other language: " << answer.body.dump();
      }
      SCOPED_TRACE(std::string(r.name) + " without either " + ar);
      Json body = r.body;
      body[ar] = "";
      body[en] = "";
      Answer answer = call(r.method, r.path, body, staff_);
      // While publishing, two missing texts are both reported under the publishing rule, not as
      // "required", which is the answer for a draft below.
      EXPECT_EQ(answer.body["error"]["fields"], (Json{{ar, "both_languages"}, {en, "both_languages"}}));
      body["published"] = false;
      answer = call(r.method, r.path, body, staff_);
      // Of all the pairs only a page's body may be blank in both languages as a draft. Titles,
      // names, questions and answers need at least one language. The std::string makes this
      // compare the text and not two pointers.
      const bool page_body = std::string(ar) == "body_ar";
      if (page_body) {
        EXPECT_EQ(answer.status, 200) << "a page being prepared has no text yet";
      } else {
        EXPECT_EQ(answer.body["error"]["fields"], (Json{{ar, "required"}, {en, "required"}}));
      }
    }
    Json too_long = r.body;
    // The other language is still filled in and the body is to be published, so this shows that a
    // text that is present but too long is not reported as a missing language.
    too_long[r.pairs[0].first] = std::string(3001, 'x');
    EXPECT_EQ(call(r.method, r.path, too_long, staff_).body["error"]["fields"], (Json{{r.pairs[0].first, "too_big"}}))
        << r.name << ": a text over its length keeps its own error";
  }
}

TEST_F(ContentAdmin, TeamPhotosAreStaffUploadsOfSitePictures) {
  struct Case {
    const char* what;
    // Three states are kept apart: no value leaves the field out, a JSON null sends it as null,
    // and a string sends a file id.
    std::optional<Json> photo;  // none: the member is sent without the field
    bool accepted;
  };
  // The uploads run while the table is built, so the files exist before the first request. The
  // refused rows each break one condition: the uploader is not staff, the purpose is not a site
  // picture, or the id, though of the usual 26 characters, belongs to no file.
  const Case cases[] = {
      {"no photo", Json(nullptr), true},
      {"the field left out", std::nullopt, true},
      {"a picture an admin uploaded", upload("admin@dunvelo.test", "content_image"), true},
      {"a picture another staff member uploaded", upload("employee@dunvelo.test", "content_image"), true},
      {"a client's upload", upload("org@dunvelo.test", "content_image"), false},
      {"a vehicle licence staff uploaded", upload("admin@dunvelo.test", "vehicle_licence"), false},
      {"no such file", std::string(26, 'F'), false},
  };
  for (const Case& c : cases) {
    Json body = member(false);
    if (c.photo) {
      body["photo_file_id"] = *c.photo;
    } else {
      body.erase("photo_file_id");
    }
    const Answer answer = call("POST", "/content/team", body, staff_);
    if (c.accepted) {
      EXPECT_EQ(answer.status, 201) << c.what << ": " << answer.body.dump();
      // A field left out is answered like an explicit null, which is what value_or supplies for
      // it.
      EXPECT_EQ(answer.body["data"]["photo_file_id"], c.photo.value_or(nullptr)) << c.what;
      // The link is there exactly when a file id was sent; with no photo it is not a string.
      EXPECT_EQ(answer.body["data"]["photo_url"].is_string(), c.photo && c.photo->is_string()) << c.what;
    } else {
      EXPECT_EQ(answer.status, 422) << c.what;
      // The three causes share one error, so the answer does not tell whether a file with that id
      // exists.
      EXPECT_EQ(answer.body["error"]["fields"], (Json{{"photo_file_id", "invalid_value"}})) << c.what;
    }
  }
}

TEST_F(ContentAdmin, APublishedMembersPhotoOpensForAnyone) {
  const std::string photo = upload("admin@dunvelo.test", "content_image");
  // Saved as a draft first: the photo is already attached, and only the flag keeps it off the
  // site.
  const Answer made = call("POST", "/content/team", member(false, photo), staff_);
  ASSERT_EQ(made.status, 201) << made.body.dump();
  const std::string id = made.body["data"]["id"];
  // The client neither uploaded the picture nor is staff, so what it may open depends only on the
  // member being published.
  const auto client = bearer(sign_in("org@dunvelo.test"));
  EXPECT_EQ(call("GET", "/files/" + photo, std::nullopt, client).status, 404) << "not on the site yet";

  // An update sends the whole member again, so the photo id has to be repeated along with the new
  // flag.
  Json published = member(true, photo);
  ASSERT_EQ(call("PUT", "/content/team/" + id, published, staff_).status, 200);
  EXPECT_EQ(call("GET", "/files/" + photo, std::nullopt, client).status, 200);

  const Json team = call("GET", "/public/team").body["data"];
  // The list also holds the demo's members, so the new one is found by id. The pointer refers into
  // the list above, which lives until the end of the test.
  const Json* shown = nullptr;
  for (const Json& m : team)
    if (m["id"] == id) shown = &m;
  ASSERT_NE(shown, nullptr);
  // Visitors get a ready link in place of the id field that staff work with.
  EXPECT_FALSE(shown->contains("photo_file_id"));
  const std::string url = (*shown)["photo_url"];
  // Searching backwards from position 0 can only match at the start, so this is a prefix test: the
  // path must name this photo, and what follows the question mark is left open.
  ASSERT_EQ(url.rfind("/api/v1/files/" + photo + "/content?", 0), 0u) << url;
  const Answer bytes = call("GET", "/" + url);  // "//..." is taken from the root, signed out
  EXPECT_EQ(bytes.status, 200);
}

TEST_F(ContentAdmin, ThePublicSiteShowsOnlyWhatIsPublished) {
  // The sizes below are those of the demo data: four members with one unpublished, and five pages
  // with one unpublished.
  const Json staff_team = call("GET", "/content/team", std::nullopt, staff_).body["data"];
  const Json public_team = call("GET", "/public/team").body["data"];
  EXPECT_EQ(staff_team.size(), 4u);
  // Fatal on a mismatch because the first public member is picked by index further down.
  ASSERT_EQ(public_team.size(), 3u);
  // The staff's list links the photo of the unpublished member too.
  for (const Json& m : staff_team) EXPECT_TRUE(m["photo_url"].is_string()) << m["name_en"];
  for (const Json& m : public_team) EXPECT_NE(m["name_en"], "Mohamed Alamin") << "the unpublished member";

  const Json staff_faqs = call("GET", "/content/faqs", std::nullopt, staff_).body["data"];
  // Compared with the public list and not with a fixed number, so the demo may gain published
  // questions without changing this test.
  EXPECT_EQ(staff_faqs.size(), call("GET", "/public/faqs").body["data"].size() + 1) << "one draft";

  const Json pages = call("GET", "/content/pages", std::nullopt, staff_).body["data"];
  ASSERT_EQ(pages.size(), 5u);
  for (const Json& page : pages) {
    const std::string slug = page["slug"];
    EXPECT_EQ(page["published"], slug != "delete-account") << slug;
    // A time written as YYYY-MM-DDTHH:MM:SSZ has 20 characters.
    EXPECT_EQ(page["updated_at"].get<std::string>().size(), 20u) << slug;
    // A draft page is answered like one that does not exist.
    EXPECT_EQ(call("GET", "/public/content/" + slug).status, slug == "delete-account" ? 404 : 200) << slug;
  }

  // Taking things off the site.
  Json about = pages[0];
  // The index relies on the order of the list; the check makes sure the texts copied next belong
  // to the page they are sent to.
  ASSERT_EQ(about["slug"], "about");
  // The body is built from the editable fields alone, leaving out the slug and the update time,
  // and repeats the texts so that only the flag differs.
  Json body = {{"title_ar", about["title_ar"]},
               {"title_en", about["title_en"]},
               {"body_ar", about["body_ar"]},
               {"body_en", about["body_en"]},
               {"published", false}};
  ASSERT_EQ(call("PUT", "/content/pages/about", body, staff_).status, 200);
  EXPECT_EQ(call("GET", "/public/content/about").status, 404);
  // Taken from the public list, so the deleted member is a published one and the public count must
  // fall from three to two.
  const std::string first_member = public_team[0]["id"];
  ASSERT_EQ(call("DELETE", "/content/team/" + first_member, std::nullopt, staff_).status, 204);
  EXPECT_EQ(call("GET", "/public/team").body["data"].size(), 2u);
  // The second deletion finds no member any more, so it is a 404 and not another success.
  EXPECT_EQ(call("DELETE", "/content/team/" + first_member, std::nullopt, staff_).status, 404);
  const std::string first_faq = staff_faqs[0]["id"];
  ASSERT_EQ(call("DELETE", "/content/faqs/" + first_faq, std::nullopt, staff_).status, 204);
  EXPECT_EQ(call("GET", "/content/faqs", std::nullopt, staff_).body["data"].size(), staff_faqs.size() - 1);
}

TEST_F(ContentAdmin, OnlyStaffEditAndPagesAreAFixedSet) {
  const auto client = bearer(sign_in("org@dunvelo.test"));
  const auto admin = bearer(sign_in("admin@dunvelo.test"));
  // Each list is asked for by a signed-in client, by nobody and by an admin. The three answers
  // tell a wrong role (403) from a missing sign-in (401).
  for (const char* path : {"/content/pages", "/content/team", "/content/faqs", "/content/messages"}) {
    EXPECT_EQ(call("GET", path, std::nullopt, client).status, 403) << path;
    EXPECT_EQ(call("GET", path).status, 401) << path;
    EXPECT_EQ(call("GET", path, std::nullopt, admin).status, 200) << path;
  }
  // The empty body would not matter here: the client is refused for its role, with 403 and not
  // 422.
  EXPECT_EQ(call("PUT", "/content/contacts", Json::object(), client).status, 403);
  // Blank bodies are fine for a draft, so the body is acceptable and the 404 can only come from
  // the slug. Saving must not create a page.
  const Json page = {
      {"title_ar", "وظائف"}, {"title_en", "Careers"}, {"body_ar", ""}, {"body_en", ""}, {"published", false}};
  EXPECT_EQ(call("PUT", "/content/pages/careers", page, staff_).status, 404);
  // The id has the length of a real one but names no member; the message below is asked for in the
  // same way.
  EXPECT_EQ(call("PUT", "/content/team/" + std::string(26, 'T'), member(false), staff_).status, 404);
  EXPECT_EQ(call("POST", "/content/messages/" + std::string(26, 'M') + "/read", std::nullopt, staff_).status, 404);
}

TEST_F(ContentAdmin, ContactDetailsRoundTrip) {
  const Json seeded = call("GET", "/public/contacts").body["data"];
  EXPECT_EQ(seeded["phones"].size(), 2u);
  EXPECT_EQ(seeded["email"], "info@dunvelo.test");

  // Six phones are the most that are accepted. The first starts with a space, which must be gone
  // when the details are read back.
  Json details = {{"phones", {" 0912000001", "0912000002", "0912000003", "0912000004", "0912000005", "0912000006"}},
                  {"email", ""},
                  {"address_ar", "الخرطوم"},
                  {"address_en", "Khartoum"},
                  {"hours_ar", ""},
                  {"hours_en", ""}};
  const Answer saved = call("PUT", "/content/contacts", details, staff_);
  ASSERT_EQ(saved.status, 200) << saved.body.dump();
  const Json shown = call("GET", "/public/contacts").body["data"];
  EXPECT_EQ(shown["phones"][0], "0912000001");
  EXPECT_EQ(shown["phones"].size(), 6u);
  EXPECT_TRUE(shown["email"].is_null()) << "an empty e-mail is none";
  EXPECT_EQ(shown["address_en"], "Khartoum");
  // Two plain values in braces make a JSON array, here the old and the new value: the address was
  // replaced by none, not by an empty string.
  EXPECT_EQ(changes_of_last("contacts.update")["email"], (Json{"info@dunvelo.test", nullptr}));

  // One more than the limit. The refusal must leave the saved details alone, so the public list
  // still has six phones afterwards.
  details["phones"].push_back("0912000007");
  const Answer seven = call("PUT", "/content/contacts", details, staff_);
  EXPECT_EQ(seven.status, 422);
  EXPECT_EQ(seven.body["error"]["fields"], (Json{{"phones", "too_big"}}));
  EXPECT_EQ(call("GET", "/public/contacts").body["data"]["phones"].size(), 6u);
}

TEST_F(ContentAdmin, MessagesArePagedNewestFirstAndReadOnce) {
  Answer page = call("GET", "/content/messages?per_page=3", std::nullopt, staff_);
  ASSERT_EQ(page.status, 200) << page.body.dump();
  // The total counts the demo's seven messages, not the three rows on this page.
  EXPECT_EQ(page.body["meta"]["total"], 7);
  EXPECT_EQ(page.body["meta"]["per_page"], 3);
  ASSERT_EQ(page.body["data"].size(), 3u);
  std::vector<std::string> times;
  // Seven messages at three a page come as 3, 3 and 1, so a row repeated or lost between pages
  // changes the count checked below.
  for (int n = 1; n <= 3; ++n) {
    const Answer answer = call("GET", "/content/messages?per_page=3&page=" + std::to_string(n), std::nullopt, staff_);
    for (const Json& m : answer.body["data"]) times.push_back(m["created_at"]);
  }
  EXPECT_EQ(times.size(), 7u);
  // Read from the back, the times must not decrease, so from the front they never increase; equal
  // neighbours pass. The fixed format makes the order of the texts the order of the times.
  EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend())) << "newest first";
  // A page size over the maximum is cut to 100, not refused.
  EXPECT_EQ(call("GET", "/content/messages?per_page=500", std::nullopt, staff_).body["meta"]["per_page"], 100);

  const Json newest = page.body["data"][0];
  EXPECT_TRUE(newest["read_at"].is_null());
  for (const char* member : {"id", "name", "phone", "email", "message", "created_at"})
    EXPECT_TRUE(newest.contains(member)) << member;
  const std::string path = "/content/messages/" + newest["id"].get<std::string>() + "/read";
  const Answer read = call("POST", path, std::nullopt, staff_);
  ASSERT_EQ(read.status, 200) << read.body.dump();
  const Json read_at = read.body["data"]["read_at"];
  ASSERT_TRUE(read_at.is_string());
  // Moves the stored time ten minutes back. Without this, a second reading that wrote the time
  // anew could fall in the same second and go unnoticed.
  db()->run("UPDATE contact_messages SET read_at = read_at - 600 WHERE id = ?", newest["id"].get<std::string>());
  // The column holds seconds since 1970; it is written here in the form the answer uses, so the
  // two can be compared as text.
  const Json kept =
      one("SELECT strftime('%Y-%m-%dT%H:%M:%SZ', read_at, 'unixepoch') FROM contact_messages WHERE id = ?",
          newest["id"].get<std::string>());
  const Answer again = call("POST", path, std::nullopt, staff_);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["data"]["read_at"], kept) << "a second reading changes nothing";
  // The repeated reading must not add a second audit entry either.
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'message.read' AND subject_id = ?",
                  newest["id"].get<std::string>()),
            1);
}

TEST_F(ContentAdmin, TheContactFormTellsStaffAndTrapsBots) {
  // Both helpers query again on each call, so they show the state after the latest request.
  const auto messages = [&] { return count("SELECT count(*) FROM contact_messages"); };
  const auto told = [&] {
    return count("SELECT count(*) FROM notifications WHERE title_en = 'New message from the contact form'");
  };
  // The expected number of notifications comes from the users table, so adding staff to the demo
  // does not break the test.
  const int staff = count(
      "SELECT count(*) FROM users WHERE role IN ('admin', 'employee') AND status = 'active' "
      "AND deleted_at IS NULL");
  const Json message = {{"name", "Hind"},
                        {"phone", "0912345678"},
                        {"message", "Do you carry furniture?\nThanks"},
                        {"email", ""},
                        {"website", ""}};

  Json trapped = message;
  // This field is the trap: the message is otherwise the one accepted below, and a filled-in
  // website alone keeps it from being stored. The sender still gets the usual 204.
  trapped["website"] = "http://spam.example";
  const Answer bot = call("POST", "/public/contact", trapped);
  EXPECT_EQ(bot.status, 204);
  EXPECT_EQ(messages(), 7) << "the trap stores nothing";
  EXPECT_EQ(told(), 0);

  const Answer person = call("POST", "/public/contact", message);
  ASSERT_EQ(person.status, 204) << person.body.dump();
  // The seven demo messages and this one.
  EXPECT_EQ(messages(), 8);
  EXPECT_EQ(told(), staff) << "every active staff member is told";
  // Newest first, so the message just sent is the first row.
  const Json newest = call("GET", "/content/messages", std::nullopt, staff_).body["data"][0];
  EXPECT_EQ(newest["name"], "Hind");
  EXPECT_EQ(newest["message"], "Do you carry furniture?\nThanks");
  EXPECT_TRUE(newest["email"].is_null());
  // Name and phone isolated, so neither language's sentence reorders them.
  const std::string phone = newest["phone"];
  // The highest id is the latest notification. The number is taken from the answer above, so this
  // compares the sentence with the phone as staff see it.
  EXPECT_EQ(one("SELECT body_en FROM notifications ORDER BY id DESC LIMIT 1"),
            "From \u2068Hind\u2069 (\u2068" + phone + "\u2069)");

  Json missing = message;
  // The phone is mandatory, and leaving it out is a type error. E-mail and website may be left
  // out, as the next test does.
  missing.erase("phone");
  EXPECT_EQ(call("POST", "/public/contact", missing).body["error"]["fields"], (Json{{"phone", "invalid_type"}}));
}

TEST_F(ContentAdmin, TheContactFormTakesFiveSendsPerAddressAWhile) {
  const Json message = {{"name", "Hind"}, {"phone", "0912345678"}, {"message", "Hello"}};
  Json trapped = message;
  trapped["website"] = "x";
  // Sends 0, 2 and 4 are genuine and 1 and 3 are trapped. All five get the same answer and all
  // five use up the allowance.
  for (int n = 0; n < 5; ++n) EXPECT_EQ(call("POST", "/public/contact", n % 2 ? trapped : message).status, 204) << n;
  const Answer refused = call("POST", "/public/contact", message);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.error_code(), "TOO_MANY_ATTEMPTS");
  EXPECT_FALSE(refused.header("Retry-After").empty());
  // Seven from the demo and the three genuine sends: neither the trapped ones nor the refused
  // sixth were stored.
  EXPECT_EQ(count("SELECT count(*) FROM contact_messages"), 7 + 3);

  // Moves every recorded send 15 minutes back instead of waiting, which puts them outside the
  // window and frees the allowance.
  db()->run("UPDATE contact_sends SET at = at - 15 * 60");
  EXPECT_EQ(call("POST", "/public/contact", message).status, 204) << "the window has passed";
}

TEST_F(ContentAdmin, EveryStaffChangeIsAudited) {
  const Json pages = call("GET", "/content/pages", std::nullopt, staff_).body["data"];
  const Json terms = pages[2];
  ASSERT_EQ(terms["slug"], "terms");
  // Only the English title and the English body differ from what is stored, so just those two may
  // appear in the entry.
  Json body = {{"title_ar", terms["title_ar"]},
               {"title_en", "Terms and conditions"},
               {"body_ar", terms["body_ar"]},
               {"body_en", "New text"},
               {"published", true}};
  ASSERT_EQ(call("PUT", "/content/pages/terms", body, staff_).status, 200);
  // A short text is recorded with its old and new value, while a page's body is only marked as
  // "changed" and its text is not copied into the log.
  EXPECT_EQ(changes_of_last("page.update"),
            (Json{{"title_en", {"Terms of use", "Terms and conditions"}}, {"body_en", "changed"}}));
  // The same body again is a success that alters nothing, so the count stays at one.
  ASSERT_EQ(call("PUT", "/content/pages/terms", body, staff_).status, 200);
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE action = 'page.update'"), 1) << "no change, no entry";

  const Answer made = call("POST", "/content/team", member(false), staff_);
  ASSERT_EQ(made.status, 201);
  const std::string id = made.body["data"]["id"];
  // A creation is recorded as a change from null, so each field has null as its old value.
  EXPECT_EQ(changes_of_last("team.create")["name_en"], (Json{nullptr, "Layla"}));
  // The order was not sent, so this is the default that was stored.
  EXPECT_EQ(changes_of_last("team.create")["sort"], (Json{nullptr, 0}));
  Json changed = member(true);
  changed["sort"] = 5;
  ASSERT_EQ(call("PUT", "/content/team/" + id, changed, staff_).status, 200);
  // Only the two fields that differ from the member as created are listed; the names and titles
  // were sent again unchanged.
  EXPECT_EQ(changes_of_last("team.update"), (Json{{"published", {false, true}}, {"sort", {0, 5}}}));
  ASSERT_EQ(call("DELETE", "/content/team/" + id, std::nullopt, staff_).status, 204);
  // A deletion is the mirror of a creation: the last value, then null.
  EXPECT_EQ(changes_of_last("team.delete")["name_en"], (Json{"Layla", nullptr}));

  const Json faq = {
      {"question_ar", "س"}, {"question_en", "Q"}, {"answer_ar", "ج"}, {"answer_en", "A"}, {"published", false}};
  const Answer asked = call("POST", "/content/faqs", faq, staff_);
  ASSERT_EQ(asked.status, 201);
  const std::string faq_id = asked.body["data"]["id"];
  Json answered = faq;
  answered["answer_en"] = "An answer";
  ASSERT_EQ(call("PUT", "/content/faqs/" + faq_id, answered, staff_).status, 200);
  EXPECT_EQ(changes_of_last("faq.update"), (Json{{"answer_en", {"A", "An answer"}}}));
  ASSERT_EQ(call("DELETE", "/content/faqs/" + faq_id, std::nullopt, staff_).status, 204);
  // One entry each for creating, updating and deleting. They are found by the question's id after
  // the question itself is gone.
  EXPECT_EQ(count("SELECT count(*) FROM audit_log WHERE subject_id = ? AND action LIKE 'faq.%'", faq_id), 3);
}

}  // namespace
}  // namespace dv::test
