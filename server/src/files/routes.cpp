#include "files/routes.hpp"

#include <fstream>
#include <map>
#include <stdexcept>

#include "auth/secrets.hpp"
#include "files/allowance.hpp"
#include "files/attachments.hpp"
#include "files/byte_range.hpp"
#include "files/file_type.hpp"
#include "files/signed_url.hpp"
#include "files/store.hpp"
#include "http/error.hpp"
#include "platform/clock.hpp"

namespace dv::files {
namespace {

// The multipart part of that name, or null; read in place, as a file may be large.
const httplib::MultipartFormData* part(const http::Body& body, const char* name) {
  const auto found = body.parts.find(name);
  return found == body.parts.end() ? nullptr : &found->second;
}

http::Reply upload(http::Context& ctx) {
  const auto purpose = part(ctx.body, "purpose");
  const auto file = part(ctx.body, "file");

  std::map<std::string, std::string> fields;
  if (!purpose || purpose->content.empty())
    fields["purpose"] = "required";
  else if (!is_purpose(purpose->content))
    fields["purpose"] = "invalid_value";

  Judged judged;
  if (!file) {
    fields["file"] = "required";
  } else {
    // Without a known purpose, the file is judged as the most lenient would take it.
    judged = judge_upload(fields.contains("purpose") ? attachment_purpose : std::string_view(purpose->content),
                          file->content);
    if (!judged.refusal.empty()) fields["file"] = judged.refusal;
  }
  if (!fields.empty()) throw http::Error(422, "VALIDATION", fields);

  db::Transaction transaction(ctx.db);
  check_room(ctx, static_cast<std::int64_t>(file->content.size()));
  const StoredFile stored =
      store_file(ctx.db, ctx.config.data_dir, ctx.user().id, purpose->content, judged.content_type, file->content);
  transaction.commit();
  return http::data(
      {{"id", stored.id}, {"purpose", stored.purpose}, {"content_type", stored.content_type}, {"size", stored.size}},
      201);
}

// A file the user may not see is answered like a missing one, so its
// existence is not given away.
http::Reply address(http::Context& ctx) {
  const auto file = find_file(ctx.db, ctx.param("id"));
  if (!file || !may_see(ctx.db, ctx.user(), *file)) throw http::Error(404, "NOT_FOUND");
  const std::int64_t expires = auth::unix_now() + signed_url_seconds;
  http::Reply reply = http::data({{"id", file->id}, {"url", ctx.keys.file_urls.path(file->id, expires)}});
  reply.headers = {{"Cache-Control", "no-store"}};  // the address soon expires
  return reply;
}

// The whole file, or the one range asked for; only that part is read.
http::Reply content(http::Context& ctx) {
  const std::string& id = ctx.param("id");
  if (!ctx.keys.file_urls.valid(id, ctx.query("expires"), ctx.query("sig"), auth::unix_now()))
    throw http::Error(403, "LINK_INVALID");
  const auto file = find_file(ctx.db, id);
  if (!file) throw http::Error(404, "NOT_FOUND");
  const auto range = byte_range(ctx.header("Range"), file->size);
  if (range.kind == ByteRange::Kind::unsatisfiable) {
    http::Error error(416, "RANGE_NOT_SATISFIABLE");
    error.headers.emplace_back("Content-Range", "bytes */" + std::to_string(file->size));
    throw error;
  }
  const bool part = range.kind == ByteRange::Kind::part;
  const std::int64_t first = part ? range.first : 0;
  const std::int64_t length = part ? range.length : file->size;

  std::ifstream in(file_path(ctx.config.data_dir, file->id), std::ios::binary);
  std::string bytes(static_cast<size_t>(length), '\0');
  if (!in.seekg(first) || !in.read(bytes.data(), length))
    throw std::runtime_error("cannot read stored file " + file->id);
  http::Reply reply = http::bytes(std::move(bytes), file->content_type);
  // The type is ours, judged at upload: browsers must not guess another.
  reply.headers = {{"X-Content-Type-Options", "nosniff"},
                   {"Cache-Control", "private, no-store"},
                   {"Content-Disposition", "inline"},
                   {"Accept-Ranges", "bytes"}};
  if (part) {
    reply.status = 206;
    reply.headers.emplace_back(
        "Content-Range",
        "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/" + std::to_string(file->size));
  }
  return reply;
}

}  // namespace

void register_routes(http::Router& router) {
  router.post("/files", http::access::active, upload);
  router.get("/files/{id}", http::access::active, address);
  // The signature is the permission: opened by the system browser or a PDF
  // viewer, which carry no token.
  router.get("/files/{id}/content", http::access::anyone, content).any_app_version = true;

  platform::on_due("files.unused", [](db::Connection& db, std::int64_t now, const std::filesystem::path& data_dir) {
    db::Transaction transaction(db);
    const auto ids = forget_unused(db, now - unused_file_seconds);
    transaction.commit();
    remove_bytes(data_dir, ids);
  });
}

}  // namespace dv::files
