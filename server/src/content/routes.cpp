#include "content/routes.hpp"

#include "auth/secrets.hpp"
#include "auth/throttle.hpp"
#include "content/actions.hpp"
#include "content/notices.hpp"
#include "content/records.hpp"
#include "db/ids.hpp"
#include "files/attachments.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "http/listing.hpp"
#include "platform/audit.hpp"
#include "platform/edit_versions.hpp"
#include "platform/records.hpp"
#include "platform/workflow.hpp"
#include "rules/bodies.hpp"

namespace dv::content {
namespace {

using http::Json;

// The public contact form takes this many messages from one client address
// within the window; a person writes one or two.
constexpr int sends_per_address = 5;
// Fifteen minutes, 900 seconds.
constexpr std::int64_t send_window_seconds = 15 * 60;

// ---- pages ----

// An unpublished page is not public yet: answered like a missing one.
http::Reply public_page(http::Context& ctx) {
  auto page = find_page(ctx.db, ctx.param("slug"));
  // Both cases give the same 404, so the answer does not tell that an unpublished page exists.
  if (!page || !page->at("published").get<bool>()) throw http::Error(404, "NOT_FOUND");
  return http::data({{"slug", (*page)["slug"]},
                     {"title_ar", (*page)["title_ar"]},
                     {"title_en", (*page)["title_en"]},
                     {"body_ar", (*page)["body_ar"]},
                     {"body_en", (*page)["body_en"]}});
}

http::Reply pages(http::Context& ctx) { return http::data(all_pages(ctx.db)); }

// Pages are a fixed set: an unknown slug is not found, never added. The
// audit keeps titles and publication before and after; bodies are long, so
// it only says that they changed.
http::Reply change_page(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::site_page());
  const std::string& slug = ctx.param("slug");
  db::Transaction transaction(ctx.db);
  const auto before = find_page(ctx.db, slug);
  if (!before) throw http::Error(404, "NOT_FOUND");
  platform::refuse_stale(ctx.db, "content_pages", slug, body, "slug");
  ctx.db.run(
      "UPDATE content_pages SET title_ar = ?, title_en = ?, body_ar = ?, body_en = ?, published = ?, "
      "updated_at = unixepoch() WHERE slug = ?",
      body.at("title_ar").get<std::string>(), body.at("title_en").get<std::string>(),
      body.at("body_ar").get<std::string>(), body.at("body_en").get<std::string>(), body.at("published").get<bool>(),
      slug);
  Json changes = platform::changed_fields(
      *before,
      {{"title_ar", body.at("title_ar")}, {"title_en", body.at("title_en")}, {"published", body.at("published")}});
  for (const char* text : {"body_ar", "body_en"})
    if (before->at(text) != body.at(text)) changes[text] = "changed";
  if (!changes.empty()) platform::audit(ctx.db, ctx.user().id, "page.update", "page", slug, changes);
  Json after = *find_page(ctx.db, slug);
  transaction.commit();
  return http::data(std::move(after));
}

// ---- team ----

http::Reply team_list(http::Context& ctx) {
  Json list = Json::array();
  for (Json& member : platform::read_records(ctx.db, team, team_order))
    list.push_back(with_photo_url(ctx, std::move(member)));
  return http::data(std::move(list));
}

// What the public site shows of the published members.
http::Reply public_team(http::Context& ctx) {
  Json list = Json::array();
  for (const Json& member : platform::read_records(ctx.db, team, team_order)) {
    // read_records gives unpublished members too, so they are dropped here.
    if (!member["published"].get<bool>()) continue;
    list.push_back({{"id", member["id"]},
                    {"name_ar", member["name_ar"]},
                    {"name_en", member["name_en"]},
                    {"title_ar", member["title_ar"]},
                    {"title_en", member["title_en"]},
                    {"photo_url", photo_url(ctx, member["photo_file_id"])}});
  }
  return http::data(std::move(list));
}

// A member's photo is a site picture a staff member uploaded, or the one it
// already has; nobody puts a client's upload on the public site.
void check_photo(db::Connection& db, const Json& body, const std::optional<Json>& current) {
  // Passes a missing or null photo, then the member's present one, and only then looks the file
  // up. A file that is not found, has another purpose or was not uploaded by staff gives the same
  // invalid_value on the field.
  const auto photo = body.find("photo_file_id");
  if (photo == body.end() || photo->is_null()) return;
  // An unchanged photo is accepted without looking at the file, so a name can be corrected
  // whatever has become of the file since.
  if (current && current->at("photo_file_id") == *photo) return;
  const auto file = files::find_file(db, photo->get<std::string>());
  if (!file || file->purpose != photo_purpose || !files::uploaded_by_staff(db, *file))
    http::refuse_field("photo_file_id", "invalid_value");
}

// A member sent without `photo_file_id` has none.
Json team_body(http::Context& ctx) {
  Json body = ctx.valid(rules::bodies::team_member());
  // The key is put in as null so that the body names the photo column either way; saving a member
  // without it is how a photo is taken off.
  if (!body.contains("photo_file_id")) body["photo_file_id"] = nullptr;
  return body;
}

http::Reply add_member(http::Context& ctx) {
  const Json body = team_body(ctx);
  db::Transaction transaction(ctx.db);
  // A new member has no present photo, so any photo sent must pass the file checks.
  check_photo(ctx.db, body, std::nullopt);
  const std::string id = platform::create_record(ctx.db, team, body, ctx.user().id);
  // Read back so that the answer holds the stored record with its id, not just what was sent.
  Json member = with_photo_url(ctx, *platform::read_record(ctx.db, team, id));
  transaction.commit();
  return http::data(std::move(member), 201);
}

http::Reply change_member(http::Context& ctx) {
  const Json body = team_body(ctx);
  return platform::act<TeamFlow>(ctx, Action::change, [&](const auth::User& staff, const SiteRecord& member) {
    check_photo(ctx.db, body, member.fields);
    platform::update_record(ctx.db, team, member.id, body, staff.id);
  });
}

// ---- questions ----

http::Reply public_faqs(http::Context& ctx) {
  Json list = Json::array();
  for (const Json& faq : platform::read_records(ctx.db, faqs_table, faq_order)) {
    // The same filter as for the team: questions not yet published are left to the staff list.
    if (!faq["published"].get<bool>()) continue;
    list.push_back({{"id", faq["id"]},
                    {"question_ar", faq["question_ar"]},
                    {"question_en", faq["question_en"]},
                    {"answer_ar", faq["answer_ar"]},
                    {"answer_en", faq["answer_en"]}});
  }
  return http::data(std::move(list));
}

http::Reply faq_list(http::Context& ctx) { return http::data(platform::read_records(ctx.db, faqs_table, faq_order)); }

// ---- contact details ----

http::Reply contacts(http::Context& ctx) { return http::data(contacts_json(ctx.db)); }

// An e-mail left empty removes it.
http::Reply change_contacts(http::Context& ctx) {
  Json body = ctx.valid(rules::bodies::contact_details());
  if (!body.contains("email")) body["email"] = nullptr;
  db::Transaction transaction(ctx.db);
  platform::refuse_stale(ctx.db, "contact_details", "1", body, "only");
  Json before = contacts_json(ctx.db);
  ctx.db.run(
      "UPDATE contact_details SET phones = ?, email = ?, address_ar = ?, address_en = ?, hours_ar = ?, hours_en = ?",
      body.at("phones").dump(),
      body.at("email").is_null() ? std::optional<std::string>() : body.at("email").get<std::string>(),
      body.at("address_ar").get<std::string>(), body.at("address_en").get<std::string>(),
      body.at("hours_ar").get<std::string>(), body.at("hours_en").get<std::string>());
  Json after = contacts_json(ctx.db);
  platform::audit_changes(ctx.db, ctx.user().id, "contacts.update", "contacts", "site", before, after);
  transaction.commit();
  return http::data(std::move(after));
}

// ---- messages ----

// Every send counts against its address, a trapped one too, so a bot that
// learns nothing from the answers still cannot fill the table or the staff's
// notifications.
void count_send(db::Connection& db, const std::string& address, const http::Context& ctx) {
  const std::int64_t now = auth::unix_now();
  db.run("DELETE FROM contact_sends WHERE at <= ?", now - send_window_seconds);
  auto sent = db.query("SELECT count(*), min(at) FROM contact_sends WHERE address = ?", address);
  sent.step();
  const std::int64_t wait = auth::window_wait(sent.integer(0), sent.is_null(1) ? now : sent.integer(1),
                                              sends_per_address, send_window_seconds, now);
  if (wait > 0) throw http::too_many_attempts(wait, ctx.lang);
  db.run("INSERT INTO contact_sends (address, at) VALUES (?, ?)", address, now);
}

// A filled `website` box is a bot's: it is answered like a person's message
// and nothing is kept.
http::Reply send_message(http::Context& ctx) {
  const Json body = ctx.valid(rules::bodies::contact_message());
  db::Transaction transaction(ctx.db);
  count_send(ctx.db, ctx.client_address(), ctx);
  if (!body.value("website", "").empty()) {
    transaction.commit();
    return http::no_content();
  }
  const std::string id = db::new_id();
  const std::string name = body.at("name");
  const std::string phone = body.at("phone");
  ctx.db.run("INSERT INTO contact_messages (id, name, phone, email, message, created_at) VALUES (?, ?, ?, ?, ?, ?)", id,
             name, phone, http::text_member(body, "email"), body.at("message").get<std::string>(), auth::unix_now());
  tell_staff_of_message(ctx.db, name, phone);
  transaction.commit();
  return http::no_content();
}

http::Reply messages(http::Context& ctx) {
  // Any value except an empty one or "0" asks for unread messages: `unread=1` and `unread=yes` do
  // the same.
  const bool unread = !ctx.query("unread").empty() && ctx.query("unread") != "0";
  return http::paged_rows(ctx.db, ctx.paging(20, 100), message_list_sql(unread), message_json);
}

// Read once: the first reading keeps its time and is the one audited.
http::Reply mark_read(http::Context& ctx) {
  return platform::act<MessageFlow>(ctx, Action::read, [&](const auth::User& staff, const SiteRecord& message) {
    ctx.db.run("UPDATE contact_messages SET read_at = ? WHERE id = ? AND read_at IS NULL", auth::unix_now(),
               message.id);
    if (ctx.db.changes() == 1) platform::audit(ctx.db, staff.id, "message.read", "contact_message", message.id);
  });
}

}  // namespace

void register_routes(http::Router& router) {
  router.get("/public/content/{slug}", http::access::anyone, public_page);
  router.get("/public/faqs", http::access::anyone, public_faqs);
  router.get("/public/team", http::access::anyone, public_team);
  router.get("/public/contacts", http::access::anyone, contacts);
  router.post("/public/contact", http::access::anyone, send_message);

  router.get("/content/pages", http::access::staff, pages);
  router.put("/content/pages/{slug}", http::access::staff, change_page);
  router.get("/content/team", http::access::staff, team_list);
  router.post("/content/team", http::access::staff, add_member);
  router.put("/content/team/{id}", http::access::staff, change_member);
  router.del("/content/team/{id}", http::access::staff, platform::remove_record<team>);
  router.get("/content/faqs", http::access::staff, faq_list);
  // One handler serves both adding and changing a question; only the PUT route carries an id.
  const auto save_faq = platform::save_record<faqs_table, rules::bodies::faq>;
  router.post("/content/faqs", http::access::staff, save_faq);
  router.put("/content/faqs/{id}", http::access::staff, save_faq);
  router.del("/content/faqs/{id}", http::access::staff, platform::remove_record<faqs_table>);
  router.put("/content/contacts", http::access::staff, change_contacts);
  router.get("/content/messages", http::access::staff, messages);
  router.post("/content/messages/{id}/read", http::access::staff, mark_read);

  // A published member's photo is on the public site: anyone signed in
  // opens it too (the signed address already lets anyone).
  files::let_see(photo_purpose, [](db::Connection& db, const auth::User&, const files::StoredFile& file) {
    return db.query("SELECT 1 FROM team_members WHERE photo_file_id = ? AND published", file.id).step();
  });
}

}  // namespace dv::content
