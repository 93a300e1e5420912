#pragma once
// Start-up marks in GLib's debug log, domain "dunvelo-staff": shown only when
// G_MESSAGES_DEBUG names that domain (or "all"). Otherwise a mark is the test
// of one flag and the page is never asked for its timing.

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace dv::platform::linux_gtk {

// Logs "start-up: <event> at <µs since the epoch> us (+<ms> ms after main)".
void mark_startup(const char* event);

// Marks the launch of the web process and, once the first page has loaded,
// its DOMContentLoaded and first contentful paint as the page's clock saw them.
void mark_web_view_start(WebKitWebContext* context, WebKitWebView* view);

}  // namespace dv::platform::linux_gtk
