/*
 * Moves an account to a new address in two steps that share the pending_email column. A request
 * stores the address there, mails it a link and tells the current address; confirmation later
 * writes the linked address to email and clears the column. Neither function opens a transaction,
 * so the caller must hold one to keep the writes together.
 */
#include "auth/email_change.hpp"

#include "auth/email_links.hpp"
#include "auth/mail.hpp"

namespace dv::auth {
namespace {

// To the current address: who asked is unknown, so the mail says what to do if it was not the owner.
Mail change_notice(const User& user, const std::string& email) {
  if (user.locale == "en")
    return {user.email, "Your Dunvelo email address is being changed",
            greeting(user.name, user.locale) +
                "\n\nSomeone signed in to your account asked to change its email "
                "address to " +
                email +
                ". The change takes effect only once it is confirmed from that address; until "
                "then your account keeps this one.\n\nIf it was not you, change your password now: that cancels the "
                "change and signs out every other device."};
  return {user.email, "طلب تغيير بريدك الإلكتروني في دنفيلو",
          greeting(user.name, user.locale) + "\n\nطلب شخص سجّل الدخول إلى حسابك تغيير بريده الإلكتروني إلى " + email +
              ". لا يسري التغيير إلا بعد تأكيده من ذلك العنوان، ويبقى لحسابك هذا العنوان حتى ذلك الحين.\n\n"
              "إن لم تكن أنت من طلبه فغيّر كلمة مرورك الآن: فذلك يلغي التغيير ويُخرج كل الأجهزة الأخرى."};
}

}  // namespace

void request_email_change(db::Connection& db, const User& user, const std::string& email, std::string_view origin) {
  // Has to come before the new link is made, since it would expire that one too.
  void_links(db, user.id, LinkPurpose::verify);
  db.run("UPDATE users SET pending_email = ? WHERE id = ?", email, user.id);
  // send_link_mail picks the recipient from the object it is given, and `user` still lacks the new
  // address.
  auto pending = user;
  pending.pending_email = email;
  send_link_mail(db, pending, LinkPurpose::verify, origin);
  send_mail(db, user.id, change_notice(user, email));
}

bool confirm_email(db::Connection& db, const std::string& user_id, const std::string& email) {
  if (email_taken(db, email, user_id)) return false;
  db.run("UPDATE users SET email = ?, email_verified = 1, pending_email = NULL WHERE id = ?", email, user_id);
  return true;
}

}  // namespace dv::auth
