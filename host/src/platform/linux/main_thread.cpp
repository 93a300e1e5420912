#include "platform/linux/main_thread.hpp"

#include <glib.h>

namespace dv::platform::linux_gtk {

void post_to_main(std::function<void()> task) {
  GMainContext* main = g_main_context_default();
  if (g_main_context_is_owner(main)) {
    task();
    return;
  }
  // Always queued from other threads: g_main_context_invoke would run the task
  // on the calling worker whenever the loop is not running (before it starts,
  // or while the window closes).
  auto* boxed = new std::function<void()>(std::move(task));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      source,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  g_source_attach(source, main);
  g_source_unref(source);
}

}  // namespace dv::platform::linux_gtk
