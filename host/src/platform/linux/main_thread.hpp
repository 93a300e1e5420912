#pragma once
// GTK may only be used from the main thread; services called from worker
// threads hand their toolkit work over with these.
#include <functional>

namespace dv::platform::linux_gtk {

// Queues `task` on the main loop and returns at once.
void post_to_main(std::function<void()> task);

// Runs `task` on the main loop and waits until it has returned (runs it
// directly when already on the main thread).
void run_on_main(const std::function<void()>& task);

}  // namespace dv::platform::linux_gtk
