#include "auth/email_links.hpp"

#include <algorithm>

#include "auth/mail.hpp"
#include "auth/secrets.hpp"

namespace dv::auth {
namespace {

const char* purpose_name(LinkPurpose purpose) { return purpose == LinkPurpose::verify ? "verify" : "reset"; }

std::string make_link(db::Connection& db, const User& user, LinkPurpose purpose, std::int64_t seconds) {
  auto token = random_token();
  const auto now = unix_now();
  db.run("INSERT INTO email_links (hash, user_id, purpose, email, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?)",
         token_hash(token), user.id, purpose_name(purpose), user.email, now, now + seconds);
  return token;
}

}  // namespace

std::int64_t link_wait(db::Connection& db, const std::string& user_id, LinkPurpose purpose) {
  const auto now = unix_now();
  auto row = db.query("SELECT count(*), min(created_at) FROM email_links WHERE user_id = ? AND purpose = ? AND created_at > ?",
                      user_id, purpose_name(purpose), now - 3600);
  row.step();
  if (row.integer(0) < links_per_hour) return 0;
  return std::max<std::int64_t>(1, row.integer(1) + 3600 - now);
}

std::string console_link(std::string_view origin, std::string_view lang, std::string_view route,
                         std::string_view token) {
  return std::string(origin) + "/#/" + std::string(lang) + "/" + std::string(route) + "#" + std::string(token);
}

void send_verification_mail(db::Connection& db, const User& user, std::string_view origin) {
  const auto link = console_link(origin, user.locale, "verify-email", make_link(db, user, LinkPurpose::verify,
                                                                               verify_link_seconds));
  const bool en = user.locale == "en";
  send_mail(db, user.id,
            {user.email, en ? "Confirm your email for Dunvelo" : "أكّد بريدك الإلكتروني في دنفيلو",
             en ? "Hello " + user.name + ",\n\nOpen this link to confirm your email address:\n" + link +
                      "\n\nThe link works once and for 48 hours. If you did not ask for it, ignore this message."
                : "مرحبًا " + user.name + "،\n\nافتح هذا الرابط لتأكيد بريدك الإلكتروني:\n" + link +
                      "\n\nيعمل الرابط مرة واحدة خلال 48 ساعة. إن لم تطلبه فتجاهل هذه الرسالة."});
}

void send_reset_mail(db::Connection& db, const User& user, std::string_view origin) {
  const auto link = console_link(origin, user.locale, "reset-password", make_link(db, user, LinkPurpose::reset,
                                                                                 reset_link_seconds));
  const bool en = user.locale == "en";
  send_mail(db, user.id,
            {user.email, en ? "Set a new Dunvelo password" : "عيّن كلمة مرور جديدة في دنفيلو",
             en ? "Hello " + user.name + ",\n\nOpen this link to set a new password:\n" + link +
                      "\n\nThe link works once and for one hour. If you did not ask for it, ignore this message; "
                      "your password stays as it is."
                : "مرحبًا " + user.name + "،\n\nافتح هذا الرابط لتعيين كلمة مرور جديدة:\n" + link +
                      "\n\nيعمل الرابط مرة واحدة خلال ساعة. إن لم تطلبه فتجاهل هذه الرسالة، وستبقى كلمة مرورك "
                      "كما هي."});
}

std::optional<std::string> use_link(db::Connection& db, LinkPurpose purpose, std::string_view token) {
  // One statement checks and spends the link, so two uses at once cannot both pass.
  auto row = db.query(
      "UPDATE email_links SET used_at = ?1 WHERE hash = ?2 AND purpose = ?3 AND used_at IS NULL AND expires_at > ?1 "
      "AND EXISTS (SELECT 1 FROM users u WHERE u.id = email_links.user_id AND u.deleted_at IS NULL "
      "AND u.email = email_links.email) RETURNING user_id",
      unix_now(), token_hash(token), purpose_name(purpose));
  if (!row.step()) return std::nullopt;
  return row.text(0);
}

}  // namespace dv::auth
