#pragma once
// GTK may only be used from the main thread; services called from worker
// threads hand their toolkit work over with this.
#include <functional>

namespace dv::platform::linux_gtk {

// Runs `task` on the main loop: at once when called there, otherwise queued
// (and returns at once).
void post_to_main(std::function<void()> task);

}  // namespace dv::platform::linux_gtk
