/*
 * Lists the content area's database steps, oldest first. content.1 makes the pages and questions;
 * content.2 the team, contact details, messages and the contact form's send log; content.3 adds
 * version columns to four of those tables, so it has to follow both. The rows for pages and
 * contact details are put in here because the routes only ever update them. Messages and sends get
 * no version column, as staff do not edit their text.
 */
#include "content/schema.hpp"

#include "platform/edit_versions.hpp"

namespace dv::content {

// The column names are shared with the queries in records.cpp and routes.cpp, which spell them out
// as text, so a renamed column fails only when its query is prepared, not when the server is
// built.
std::vector<db::Migration> migrations() {
  // In contact_details the primary key and the check on `only` together allow one row at most: a
  // second 1 breaks the key, a 2 the check. change_contacts relies on this, since its UPDATE has
  // no WHERE. In contact_messages a NULL `read_at` means unread.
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
  )sql"},
          {"content.2", R"sql(
    CREATE TABLE team_members (
      id TEXT PRIMARY KEY,
      name_ar TEXT NOT NULL,
      name_en TEXT NOT NULL,
      title_ar TEXT NOT NULL,
      title_en TEXT NOT NULL,
      sort INTEGER NOT NULL DEFAULT 0,
      published INTEGER NOT NULL DEFAULT 0,
      photo_file_id TEXT REFERENCES files(id),
      created_at INTEGER NOT NULL DEFAULT (unixepoch())
    );
    CREATE INDEX team_members_in_order ON team_members (published, sort);

    -- One record, kept as a single row so that it always exists.
    CREATE TABLE contact_details (
      only INTEGER PRIMARY KEY CHECK (only = 1),
      phones TEXT NOT NULL DEFAULT '[]',
      email TEXT,
      address_ar TEXT NOT NULL DEFAULT '',
      address_en TEXT NOT NULL DEFAULT '',
      hours_ar TEXT NOT NULL DEFAULT '',
      hours_en TEXT NOT NULL DEFAULT ''
    );
    INSERT INTO contact_details (only) VALUES (1);

    CREATE TABLE contact_messages (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      phone TEXT NOT NULL,
      email TEXT,
      message TEXT NOT NULL,
      created_at INTEGER NOT NULL,
      read_at INTEGER
    );
    CREATE INDEX contact_messages_newest ON contact_messages (created_at DESC);

    -- Every send of the public contact form by client address, for its
    -- throttle only; rows older than the window are dropped as new ones come.
    CREATE TABLE contact_sends (
      address TEXT NOT NULL,
      at INTEGER NOT NULL
    );
    CREATE INDEX contact_sends_of_address ON contact_sends (address, at);
  )sql"},
          {"content.3", platform::version_column_sql("content_pages") + platform::version_column_sql("team_members") +
                            platform::version_column_sql("faqs") + platform::version_column_sql("contact_details")}};
}

}  // namespace dv::content
