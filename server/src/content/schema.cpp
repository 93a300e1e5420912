#include "content/schema.hpp"

namespace dv::content {

std::vector<db::Migration> migrations() {
  return {{"content.1", R"sql(
    -- The site's text pages are a fixed set: staff edit them, never add or
    -- remove them, so they exist from the start, empty and unpublished.
    CREATE TABLE content_pages (
      slug TEXT PRIMARY KEY,
      title_ar TEXT NOT NULL DEFAULT '',
      title_en TEXT NOT NULL DEFAULT '',
      body_ar TEXT NOT NULL DEFAULT '',
      body_en TEXT NOT NULL DEFAULT '',
      published INTEGER NOT NULL DEFAULT 0,
      updated_at INTEGER NOT NULL DEFAULT (unixepoch())
    );
    INSERT INTO content_pages (slug) VALUES
      ('about'), ('privacy'), ('terms'), ('delete-account'), ('payment-help');

    CREATE TABLE faqs (
      id TEXT PRIMARY KEY,
      question_ar TEXT NOT NULL,
      question_en TEXT NOT NULL,
      answer_ar TEXT NOT NULL,
      answer_en TEXT NOT NULL,
      sort INTEGER NOT NULL DEFAULT 0,
      published INTEGER NOT NULL DEFAULT 0,
      created_at INTEGER NOT NULL DEFAULT (unixepoch())
    );
    CREATE INDEX faqs_in_order ON faqs (published, sort);
  )sql"}};
}

}  // namespace dv::content
