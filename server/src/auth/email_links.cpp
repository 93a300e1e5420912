/*
 * Makes, limits, mails and spends the links that confirm an address or reset a password. Their
 * state is in the email_links table, where a row holds the token's hash, purpose, target address
 * and expiry. send_link_mail does not check the hourly limit, so callers ask link_wait first.
 * use_link finds the row again by hashing the token presented to it.
 */
#include "auth/email_links.hpp"

#include "auth/mail.hpp"
#include "auth/secrets.hpp"
#include "auth/throttle.hpp"

namespace dv::auth {
namespace {

struct Wording {
  const char* subject;
  const char* lead;  // the line before the link
  const char* tail;  // the paragraph after it
};

// What differs between the purposes; the mail around it is the same.
struct Kind {
  // Also spelled out as 'verify' in the SQL of use_link; after a rename, links already stored
  // would no longer match.
  const char* name;   // as stored
  const char* route;  // of the console
  std::int64_t seconds;
  Wording en;
  Wording ar;
};

// Both entries are static, so the returned reference stays valid. A purpose added to the enum
// would get the reset entry until it is handled here.
const Kind& kind_of(LinkPurpose purpose) {
  static const Kind verify{"verify",
                           "verify-email",
                           verify_link_seconds,
                           {"Confirm your email for Dunvelo", "Open this link to confirm your email address:",
                            "The link works once and for 48 hours. If you did not ask for it, ignore this message."},
                           {"أكّد بريدك الإلكتروني في دنفيلو", "افتح هذا الرابط لتأكيد بريدك الإلكتروني:",
                            "يعمل الرابط مرة واحدة خلال 48 ساعة. إن لم تطلبه فتجاهل هذه الرسالة."}};
  static const Kind reset{
      "reset",
      "reset-password",
      reset_link_seconds,
      {"Set a new Dunvelo password", "Open this link to set a new password:",
       "The link works once and for one hour. If you did not ask for it, ignore this message; your password "
       "stays as it is."},
      {"عيّن كلمة مرور جديدة في دنفيلو", "افتح هذا الرابط لتعيين كلمة مرور جديدة:",
       "يعمل الرابط مرة واحدة خلال ساعة. إن لم تطلبه فتجاهل هذه الرسالة، وستبقى كلمة مرورك كما هي."}};
  return purpose == LinkPurpose::verify ? verify : reset;
}

const char* purpose_name(LinkPurpose purpose) { return kind_of(purpose).name; }

std::string make_link(db::Connection& db, const User& user, LinkPurpose purpose, const std::string& to) {
  auto token = random_token();
  const auto now = unix_now();
  // A verify link made at second 1000 expires at 1000 + 172800 = 173800.
  db.run("INSERT INTO email_links (hash, user_id, purpose, email, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?)",
         token_hash(token), user.id, purpose_name(purpose), to, now, now + kind_of(purpose).seconds);
  return token;
}

}  // namespace

std::int64_t link_wait(db::Connection& db, const std::string& user_id, LinkPurpose purpose) {
  const auto now = unix_now();
  auto row =
      db.query("SELECT count(*), min(created_at) FROM email_links WHERE user_id = ? AND purpose = ? AND created_at > ?",
               user_id, purpose_name(purpose), now - 3600);
  // An aggregate query gives one row even when no link matches. Used and voided links count too,
  // as only the creation time is filtered.
  row.step();
  return window_wait(row.integer(0), row.integer(1), links_per_hour, 3600, now);
}

std::string console_link(std::string_view origin, std::string_view lang, std::string_view route,
                         std::string_view token) {
  // Everything from the first # on is the URL fragment, which browsers do not send, so the token
  // stays out of web server logs.
  return std::string(origin) + "/#/" + std::string(lang) + "/" + std::string(route) + "#" + std::string(token);
}

void send_link_mail(db::Connection& db, const User& user, LinkPurpose purpose, std::string_view origin) {
  const Kind& kind = kind_of(purpose);
  const Wording& words = user.locale == "en" ? kind.en : kind.ar;
  // The same address is stored with the link, and use_link later requires it to still belong to
  // the account.
  const auto& to = purpose == LinkPurpose::verify && user.pending_email ? *user.pending_email : user.email;
  const auto link = console_link(origin, user.locale, kind.route, make_link(db, user, purpose, to));
  send_mail(
      db, user.id,
      {to, words.subject, greeting(user.name, user.locale) + "\n\n" + words.lead + "\n" + link + "\n\n" + words.tail});
}

std::optional<UsedLink> use_link(db::Connection& db, LinkPurpose purpose, std::string_view token) {
  // One statement checks and spends the link, so two uses at once cannot both pass.
  auto row = db.query(
      "UPDATE email_links SET used_at = ?1 WHERE hash = ?2 AND purpose = ?3 AND used_at IS NULL AND expires_at > ?1 "
      "AND EXISTS (SELECT 1 FROM users u WHERE u.id = email_links.user_id AND u.deleted_at IS NULL "
      "AND (u.email = email_links.email OR (?3 = 'verify' AND u.pending_email = email_links.email))) "
      "RETURNING user_id, email",
      unix_now(), token_hash(token), purpose_name(purpose));
  // An unknown, spent, expired or outdated link all end here, and the caller cannot tell which it
  // was.
  if (!row.step()) return std::nullopt;
  return UsedLink{row.text(0), row.text(1)};
}

// use_link wants an expiry strictly later than now, so a voided link is dead within the same
// second. Without a purpose, NULL is bound and both kinds match.
void void_links(db::Connection& db, const std::string& user_id, std::optional<LinkPurpose> purpose) {
  // Expired now rather than deleted, so that they still count towards the hourly limit.
  db.run(
      "UPDATE email_links SET expires_at = ?1 WHERE user_id = ?2 AND used_at IS NULL AND expires_at > ?1 "
      "AND (?3 IS NULL OR purpose = ?3)",
      unix_now(), user_id, purpose ? std::optional<std::string>(purpose_name(*purpose)) : std::nullopt);
}

}  // namespace dv::auth
