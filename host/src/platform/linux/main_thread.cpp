#include "platform/linux/main_thread.hpp"

#include <glib.h>

#include <future>
#include <memory>

namespace dv::platform::linux_gtk {

void post_to_main(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void run_on_main(const std::function<void()>& task) {
  if (g_main_context_is_owner(g_main_context_default())) {
    task();
    return;
  }
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  post_to_main([&task, done] {
    task();
    done->set_value();
  });
  finished.wait();
}

}  // namespace dv::platform::linux_gtk
