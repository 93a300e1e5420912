#pragma once
// The skeleton every area's actions share. An area describes its workflow
// as a type (see Workflow below); the kit reads the record of the path as
// the caller may see it, asks the area's rules, and runs the change, all in
// one write transaction, so the judgement still holds when it is written.
#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "db/database.hpp"
#include "http/context.hpp"
#include "http/error.hpp"
#include "http/reply.hpp"

namespace dv::platform {

// Why the rules do not allow an action now: the answer's status and code.
struct Refusal {
  int status;
  const char* code;
};

inline void refuse_if(const std::optional<Refusal>& refusal) {
  if (refusal) throw http::Error(refusal->status, refusal->code);
}

// What an area tells the kit:
//   Record, Actor (the signed-in user as its rules see them), Action;
//   actor_of(ctx); find(ctx, actor, id): the stored record, or none;
//   may_see(actor, record); refusal(ctx, actor, record, action): none when
//   allowed; answer(ctx, actor, id): the record as its detail shows it.
template <class Flow>
concept Workflow = requires(http::Context& ctx, const typename Flow::Actor& actor, const typename Flow::Record& record,
                            typename Flow::Action action, const std::string& id) {
  { Flow::actor_of(ctx) } -> std::convertible_to<typename Flow::Actor>;
  { Flow::find(ctx, actor, id) } -> std::same_as<std::optional<typename Flow::Record>>;
  { Flow::may_see(actor, record) } -> std::same_as<bool>;
  { Flow::refusal(ctx, actor, record, action) } -> std::same_as<std::optional<Refusal>>;
  { Flow::answer(ctx, actor, id) } -> std::same_as<nlohmann::json>;
};

// The record of the path {id}; 404 NOT_FOUND both when there is none and
// when the actor may not see it, so nobody learns that another's exists.
template <Workflow Flow>
typename Flow::Record seen(http::Context& ctx, const typename Flow::Actor& actor) {
  auto record = Flow::find(ctx, actor, ctx.param("id"));
  if (!record || !Flow::may_see(actor, *record)) throw http::Error(404, "NOT_FOUND");
  return std::move(*record);
}

// Runs change(actor, record) on the record of the path once the rules allow
// `action`. Answers the record as it now is, or, when the change gives an
// http::Reply of its own (a deletion's 204), that reply.
template <Workflow Flow, class Change>
http::Reply act(http::Context& ctx, typename Flow::Action action, Change change) {
  db::Transaction transaction(ctx.db);
  const typename Flow::Actor actor = Flow::actor_of(ctx);
  const typename Flow::Record record = seen<Flow>(ctx, actor);
  refuse_if(Flow::refusal(ctx, actor, record, action));
  using Result = std::invoke_result_t<Change, const typename Flow::Actor&, const typename Flow::Record&>;
  if constexpr (std::is_same_v<Result, http::Reply>) {
    http::Reply reply = change(actor, record);
    transaction.commit();
    return reply;
  } else {
    change(actor, record);
    nlohmann::json answer = Flow::answer(ctx, actor, record.id);
    transaction.commit();
    return http::data(std::move(answer));
  }
}

}  // namespace dv::platform
