/*
 * Writes timed start-up marks to GLib's debug log, each with its distance from the first one. Both
 * public functions test a cached flag first, so nothing is connected or formatted while the domain
 * is off. Host events are stamped as they happen; the page's two times are fetched by a script
 * after the first finished load and logged with their own timestamps.
 */
#include "platform/linux/startup_marks.hpp"

#include <webkit2/webkit2.h>

#include <cstdlib>

namespace dv::platform::linux_gtk {
namespace {

constexpr const char* kDomain = "dunvelo-staff";

bool marks_on() {
  // Evaluated on the first call and then kept, so a later change to the environment has no effect.
  static const bool on = !g_log_writer_default_would_drop(G_LOG_LEVEL_DEBUG, kDomain);
  return on;
}

void mark_at(const char* event, gint64 at_us) {
  // The first call fixes the zero point: after a mark at 2000000 us, one at 2250500 us prints
  // +250.5 ms.
  static const gint64 first_mark_us = at_us;  // main() marks first
  g_log(kDomain, G_LOG_LEVEL_DEBUG, "start-up: %s at %" G_GINT64_FORMAT " us (+%.1f ms after main)", event, at_us,
        static_cast<double>(at_us - first_mark_us) / 1000.0);
}

// Resolves with "<DOMContentLoaded> <first contentful paint>", both in ms since
// the epoch, once the paint has happened.
constexpr const char* kPageTiming = R"(
const paint = await new Promise((resolve) => {
  new PerformanceObserver((list, observer) => {
    observer.disconnect();
    resolve(list.getEntries()[0]);
  }).observe({ type: 'paint', buffered: true });
});
return `${performance.timing.domContentLoadedEventStart} ${performance.timeOrigin + paint.startTime}`;
)";

void log_page_timing(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value == nullptr) return;
  gchar* text = jsc_value_to_string(value);
  char* rest = nullptr;
  // For "5000 5250" the first strtod stops at the space and the second skips it; times 1000 gives
  // 5000000 and 5250000 us.
  const double content_loaded_ms = std::strtod(text, &rest);
  const double painted_ms = std::strtod(rest, nullptr);
  mark_at("DOMContentLoaded", static_cast<gint64>(content_loaded_ms * 1000));
  mark_at("first contentful paint", static_cast<gint64>(painted_ms * 1000));
  g_free(text);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Later loads, such as a reload, must not log the timing again.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  webkit_web_view_call_async_javascript_function(view, kPageTiming, -1, nullptr, nullptr, nullptr, nullptr,
                                                 log_page_timing, nullptr);
}

}  // namespace

void mark_startup(const char* event) {
  if (marks_on()) mark_at(event, g_get_real_time());
}

void mark_web_view_start(WebKitWebContext* context, WebKitWebView* view) {
  if (!marks_on()) return;
  g_signal_connect(context, "initialize-web-extensions",
                   G_CALLBACK(+[](WebKitWebContext*, gpointer) { mark_startup("web process launching"); }), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace dv::platform::linux_gtk
