#include "files/routes.hpp"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "auth/secrets.hpp"
#include "files/file_type.hpp"
#include "files/signed_url.hpp"
#include "files/store.hpp"
#include "http/error.hpp"

namespace dv::files {
namespace {

// The multipart part of that name, or null; read in place, as a file may be large.
const httplib::MultipartFormData* part(const httplib::Request& request, const char* name) {
  if (!request.is_multipart_form_data()) return nullptr;
  const auto found = request.files.find(name);
  return found == request.files.end() ? nullptr : &found->second;
}

http::Reply upload(http::Context& ctx) {
  const auto purpose = part(ctx.request, "purpose");
  const auto file = part(ctx.request, "file");

  std::map<std::string, std::string> fields;
  if (!purpose || purpose->content.empty()) fields["purpose"] = "required";
  else if (!is_purpose(purpose->content)) fields["purpose"] = "invalid_value";

  std::optional<std::string_view> type;
  if (!file) {
    fields["file"] = "required";
  } else if (file->content.size() > max_file_bytes) {
    fields["file"] = "file_too_large";
  } else {
    type = content_type_of(file->content);
    const bool admitted = type && (fields.contains("purpose") || purpose_admits(purpose->content, *type));
    if (!admitted) fields["file"] = "file_type";
  }
  if (!fields.empty()) throw http::Error(422, "VALIDATION", fields);

  const StoredFile stored =
      store_file(ctx.db, ctx.config.data_dir, ctx.user().id, purpose->content, *type, file->content);
  return http::data({{"id", stored.id},
                     {"purpose", stored.purpose},
                     {"content_type", stored.content_type},
                     {"size", stored.size}},
                    201);
}

// A file the user may not see is answered like a missing one, so its
// existence is not given away.
http::Reply address(http::Context& ctx) {
  const auto file = find_file(ctx.db, ctx.param("id"));
  if (!file || !may_see(ctx.user(), *file)) throw http::Error(404, "NOT_FOUND");
  const std::int64_t expires = auth::unix_now() + signed_url_seconds;
  http::Reply reply = http::data({{"id", file->id}, {"url", ctx.keys.file_urls.path(file->id, expires)}});
  reply.headers = {{"Cache-Control", "no-store"}};  // the address soon expires
  return reply;
}

http::Reply content(http::Context& ctx) {
  const std::string& id = ctx.param("id");
  if (!ctx.keys.file_urls.valid(id, ctx.query("expires"), ctx.query("sig"), auth::unix_now()))
    throw http::Error(403, "LINK_INVALID");
  const auto file = find_file(ctx.db, id);
  if (!file) throw http::Error(404, "NOT_FOUND");
  std::ifstream in(file_path(ctx.config.data_dir, file->id), std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) throw std::runtime_error("cannot read stored file " + file->id);
  http::Reply reply = http::bytes(std::move(bytes), file->content_type);
  // The type is ours, judged at upload: browsers must not guess another.
  reply.headers = {{"X-Content-Type-Options", "nosniff"},
                   {"Cache-Control", "private, no-store"},
                   {"Content-Disposition", "inline"}};
  return reply;
}

}  // namespace

void register_routes(http::Router& router) {
  router.post("/files", http::access::active, upload);
  router.get("/files/{id}", http::access::active, address);
  // The signature is the permission: opened by the system browser or a PDF
  // viewer, which carry no token.
  router.get("/files/{id}/content", http::access::anyone, content).any_app_version = true;
}

}  // namespace dv::files
