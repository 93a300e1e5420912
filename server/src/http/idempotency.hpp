#pragma once
// Requests that create something may carry an `Idempotency-Key`. The first
// successful answer is kept per user and key for a day: a repeat of the
// same request gets that answer again and changes nothing; the same key on
// a different request is refused (422 IDEMPOTENCY_KEY_REUSED). A failed
// attempt keeps nothing, so its retry runs afresh.
#include <functional>
#include <string_view>
#include <vector>

#include "db/migrations.hpp"
#include "http/context.hpp"
#include "http/reply.hpp"

namespace dv::http {

std::vector<db::Migration> idempotency_migrations();

// Runs `act` and the key's bookkeeping in one write transaction on ctx.db
// (act must not open its own). `request` identifies what is asked, e.g. the
// path and the checked body, or a file's digest: two requests with the same
// key are the same request when their `request` texts are equal. Without a
// key, act simply runs in the transaction.
Reply once(Context& ctx, std::string_view request, const std::function<Reply()>& act);

}  // namespace dv::http
