/*
 * Checks what a visitor who has not signed in can read: the site's pages by slug and its list of
 * questions. The requests carry no session, and the expectations rest on the demo content, where
 * one page and one question are drafts. Where a test needs other content, it changes the database
 * directly inside a block of its own, so that the lease ends before the next request is sent.
 */
#include "harness.hpp"

namespace dv::test {
namespace {

class PublicContent : public ApiTest {};

TEST_F(PublicContent, PublishedPagesInBothLanguagesWithoutSignIn) {
  for (const char* slug : {"about", "privacy", "terms", "payment-help"}) {
    const Answer answer = call("GET", std::string("/public/content/") + slug);
    ASSERT_EQ(answer.status, 200) << slug << ": " << answer.body.dump();
    const Json& page = answer.body["data"];
    EXPECT_EQ(page["slug"], slug);
    for (const char* member : {"title_ar", "title_en", "body_ar", "body_en"})
      EXPECT_FALSE(page[member].get<std::string>().empty()) << slug << " " << member;
    // Catches one language's text being stored or returned for both.
    EXPECT_NE(page["body_ar"], page["body_en"]) << slug;
  }
}

TEST_F(PublicContent, MissingOrUnpublishedPageIsANotFoundEnvelope) {
  struct Case {
    const char* slug;
    const char* why;
  };
  const Case cases[] = {
      {"delete-account", "exists, not yet published"},
      {"careers", "no such page"},
      {"PRIVACY", "slugs are exact"},
      {"privacy%2F..%2Fterms", "an encoded path is one unknown slug"},
  };
  for (const Case& c : cases) {
    const Answer answer =
        call("GET", std::string("/public/content/") + c.slug, std::nullopt, {{"Accept-Language", "en"}});
    EXPECT_EQ(answer.status, 404) << c.slug << " (" << c.why << ")";
    EXPECT_EQ(answer.error_code(), "NOT_FOUND") << c.slug;
    // The wording is left open, but the error must carry a message for people besides its code.
    EXPECT_FALSE(answer.body["error"]["message"].get<std::string>().empty()) << c.slug;
  }
}

TEST_F(PublicContent, PageAppearsOncePublished) {
  {
    auto lease = db();
    lease->run(
        "UPDATE content_pages SET body_ar = 'نص', body_en = 'Text', published = 1 WHERE slug = 'delete-account'");
  }
  const Answer answer = call("GET", "/public/content/delete-account");
  ASSERT_EQ(answer.status, 200);
  // The update did not touch the title, so this one was already stored with the draft.
  EXPECT_EQ(answer.body["data"]["title_en"], "Delete account");
  EXPECT_EQ(answer.body["data"]["body_en"], "Text");
}

TEST_F(PublicContent, FaqsArePublishedOnesInTheirOrder) {
  const Answer answer = call("GET", "/public/faqs");
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  const Json& faqs = answer.body["data"];
  // A range and not an exact number, so the demo's questions can be edited freely.
  ASSERT_GE(faqs.size(), 6u);
  ASSERT_LE(faqs.size(), 10u);
  for (const Json& faq : faqs) {
    EXPECT_EQ(faq["id"].get<std::string>().size(), 26u);
    for (const char* member : {"question_ar", "question_en", "answer_ar", "answer_en"})
      EXPECT_FALSE(faq[member].get<std::string>().empty()) << member;
    EXPECT_NE(faq["question_en"], "Do you deliver outside Sudan?") << "a draft is not public";
  }

  // Staff move the last question to the top.
  const std::string last = faqs.back()["id"];
  {
    auto lease = db();
    lease->run("UPDATE faqs SET sort = 0 WHERE id = ?", last);
  }
  const Json reordered = call("GET", "/public/faqs").body["data"];
  EXPECT_EQ(reordered[0]["id"], last);
  // The former first question comes right after the moved one.
  EXPECT_EQ(reordered[1]["id"], faqs[0]["id"]);
}

}  // namespace
}  // namespace dv::test
