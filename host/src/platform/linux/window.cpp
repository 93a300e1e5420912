// The window and its web view on GTK 3 + WebKitGTK 4.1.
#include "platform/window.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/dispatcher.hpp"
#include "platform/linux/main_thread.hpp"
#include "platform/linux/startup_marks.hpp"

namespace dv::platform {
namespace {

struct Window;
Window* g_window = nullptr;  // the one window of the process

// Lives on run_window's stack while the event loop runs. The scheme handler and several signal
// handlers get its address as user data, so it must not move or end before the loop does.
struct Window {
  WindowSettings settings;
  ContentHandler content;
  BridgeHandler bridge;
  std::string console_origin;
  WebKitWebView* view = nullptr;
};

// The bridge's own reading of an origin, so the window and the dispatcher
// compare like with like.
std::string origin_of(const char* uri) { return uri == nullptr ? std::string() : bridge::origin_of(uri); }

// Request URL after its authority: "/path?query".
std::string target_of(const char* uri) {
  std::string text = uri == nullptr ? "" : uri;
  auto scheme_end = text.find("://");
  if (scheme_end == std::string::npos) return "/";
  auto path_start = text.find_first_of("/?#", scheme_end + 3);
  if (path_start == std::string::npos) return "/";
  auto target = text.substr(path_start);
  if (auto fragment = target.find('#'); fragment != std::string::npos) target.erase(fragment);
  if (target.empty() || target[0] != '/') target.insert(target.begin(), '/');
  return target;
}

// Runs the content handler synchronously and hands WebKit a complete response, so a slow handler
// holds up the window.
void answer_console_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* window = static_cast<Window*>(data);
  static bool first_request = true;
  // The exchange returns true on the first call alone, so the mark is logged once per process.
  if (std::exchange(first_request, false)) linux_gtk::mark_startup("first console request");
  PageResponse page = window->content(target_of(webkit_uri_scheme_request_get_uri(request)));

  // The body moves to the heap so that GBytes can wrap its storage without a copy. The free
  // function deletes the vector when the last GBytes reference goes, which may be long after this
  // function returns.
  auto* body = new std::vector<std::uint8_t>(std::move(page.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, page.status, soup_status_get_phrase(page.status));
  webkit_uri_scheme_response_set_content_type(response, page.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The header block carries the content type as well as the response object. Headers from the
  // page are appended, not replaced, so a name that occurs twice, such as Set-Cookie, keeps both
  // values.
  soup_message_headers_replace(headers, "Content-Type", page.content_type.c_str());
  for (const auto& [name, value] : page.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These drop the local references only: the request holds the response, the response holds the
  // stream, and the stream holds the bytes until WebKit has read them.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Answers are made in a context of our own: the one a message arrives in
// lives only while its signal runs.
JSCContext* reply_context() {
  // Created at the first answer and kept until the process ends; it is used from tasks on the main
  // thread.
  static JSCContext* context = jsc_context_new();
  return context;
}

// Keeps the page's pending promise alive until the core answers, from any thread.
struct PendingReply {
  // Takes a reference of its own, because WebKit's is good only for the duration of the signal.
  // Copying is deleted since each object owes exactly one unref.
  explicit PendingReply(WebKitScriptMessageReply* page_reply) : reply(webkit_script_message_reply_ref(page_reply)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  WebKitScriptMessageReply* reply;
  ~PendingReply() {
    // The last owner may let go on a worker thread, so the unref is posted to the main thread. The
    // pointer is copied to a local because the task runs after this object is destroyed; capturing
    // `this` would dangle.
    auto* reply_ = reply;
    linux_gtk::post_to_main([reply_] { webkit_script_message_reply_unref(reply_); });
  }
};

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                           gpointer data) {
  auto* window = static_cast<Window*>(data);
  // A string message is passed on as it is, any other value as its JSON text: posting "ping" gives
  // ping, posting {a: 1} gives {"a":1}. A value without a JSON form gives null, which becomes an
  // empty text.
  gchar* raw = jsc_value_is_string(message) ? jsc_value_to_string(message) : jsc_value_to_json(message, 0);
  std::string text = raw == nullptr ? "" : raw;
  g_free(raw);

  // BridgeReply is a std::function, which must be copyable, while PendingReply is not; the
  // shared_ptr bridges the two. The posted task holds it too, so the reply outlives the core's
  // copy of the answer function.
  auto pending = std::make_shared<PendingReply>(reply);
  BridgeReply answer = [pending](std::string answer_text) {
    linux_gtk::post_to_main([pending, answer_text = std::move(answer_text)] {
      JSCValue* value = jsc_value_new_string(reply_context(), answer_text.c_str());
      webkit_script_message_reply_return_value(pending->reply, value);
      g_object_unref(value);
    });
  };
  // The origin is read from the view's current address, not from anything in the message.
  window->bridge(origin_of(webkit_web_view_get_uri(window->view)), text, std::move(answer));
  // TRUE tells WebKit that the message is handled, although the reply may come long after this
  // returns.
  return TRUE;
}

// The window shows the console only: other origins and new windows are refused
// (the page's link script sends external links to the system opener).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* window = static_cast<Window*>(data);
  // New windows are refused whatever their address, the console's own included.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Both sides went through the same origin_of, so a plain string comparison is enough. A null
    // address gives an empty origin.
    if (origin_of(uri) != window->console_origin) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  // FALSE leaves the decision to WebKit's default handling: this covers navigation within the
  // console and the response decisions, which are not examined here.
  return FALSE;
}

// A crashed or killed page process would leave the window blank for good.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

// Files dragged in from other programs are taken by the host; drags inside
// the page keep working.
bool is_file_drop_from_outside(GdkDragContext* context) {
  // GTK knows the source widget only when the drag began in this process, so null means that it
  // came from another program.
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  for (GList* t = gdk_drag_context_list_targets(context); t != nullptr; t = t->next) {
    gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
    bool uri_list = g_strcmp0(name, "text/uri-list") == 0;
    g_free(name);
    if (uri_list) return true;
  }
  return false;
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_file_drop_from_outside(context)) return FALSE;
  // An action of 0 tells the source that a drop here would not be accepted. Returning TRUE keeps
  // the signal from the web view's own handler, which could otherwise take the file.
  gdk_drag_status(context, static_cast<GdkDragAction>(0), time);
  return TRUE;
}

gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!is_file_drop_from_outside(context)) return FALSE;
  // Ends the drag as unsuccessful and without asking the source to delete its data. Without this
  // call the source would be left waiting for an end.
  gtk_drag_finish(context, FALSE, FALSE, time);
  return TRUE;
}

// Builds the profile first, since a context takes its data manager at construction, and then
// registers the console's scheme. The caller owns the returned reference.
WebKitWebContext* make_web_context(Window& window) {
  // Per-user, persistent profile named after the app id.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), window.settings.app_id.c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), window.settings.app_id.c_str(), nullptr);
  WebKitWebsiteDataManager* data =
      webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  // Cookies belong to the profile too; WebKit keeps them in memory unless told.
  gchar* cookies = g_build_filename(data_dir, "cookies.sqlite", nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data), cookies,
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  g_free(cookies);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);

  const char* scheme = window.settings.scheme.c_str();
  webkit_web_context_register_uri_scheme(context, scheme, answer_console_request, &window, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure makes the pages count as a secure context, as https pages do; CORS-enabled lets
  // cross-origin requests to the scheme take part in CORS; local keeps pages of non-local schemes
  // from linking to it.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  webkit_security_manager_register_uri_scheme_as_local(security, scheme);
  return context;
}

WebKitUserContentManager* make_content_manager(Window& window) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  for (const auto& source : window.settings.page_scripts) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
  }
  // The detail after "::" limits the handler to messages for this one name. It is connected before
  // the name is registered, so no message can arrive without a listener.
  std::string signal = "script-message-with-reply-received::" + window.settings.bridge_name;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_bridge_message), &window);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, window.settings.bridge_name.c_str(),
                                                                         nullptr);
  return manager;
}

#ifdef DV_HOST_AUTOMATION
// Test builds only: lets a WebDriver started with --target drive the one window
// when the process runs with WEBKIT_INSPECTOR_SERVER set.
bool automation_requested() { return g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr; }

void allow_automation(WebKitWebContext* context, Window& window) {
  if (!automation_requested()) return;
  webkit_web_context_set_automation_allowed(context, TRUE);
  g_signal_connect(context, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     // When the session asks for a web view it is given the existing one instead
                     // of a new window. The view is read from the Window when the session starts.
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer view) -> WebKitWebView* {
                                        return WEBKIT_WEB_VIEW(view);
                                      }),
                                      static_cast<Window*>(data)->view);
                   }),
                   &window);
}
#else
bool automation_requested() { return false; }
// WebKit opens its remote inspector server whenever these are set at start;
// the shipped build offers no way in.
void allow_automation(WebKitWebContext*, Window&) {}
// Must run before the first web context is created, as WebKit reads these variables when it starts
// up.
void refuse_inspector_server() {
  g_unsetenv("WEBKIT_INSPECTOR_SERVER");
  g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
}
#endif

}  // namespace

bool init_display(int& argc, char**& argv, const std::string& app_id) {
  // Before the toolkit starts: otherwise it names the program after argv[0].
  g_set_prgname(app_id.c_str());
  // The checking form returns false without a display, where gtk_init would end the process. It
  // may also remove GTK's own options from argc and argv, which is why both are references.
  if (!gtk_init_check(&argc, &argv)) return false;
  // GDK's default class is the program name with a capital first letter, "App" for "app", which
  // would no longer equal the id.
  gdk_set_program_class(app_id.c_str());
  gtk_window_set_default_icon_name(app_id.c_str());
  return true;
}

void run_window(const WindowSettings& settings, ContentHandler content, BridgeHandler bridge) {
  Window window{settings, std::move(content), std::move(bridge), origin_of(settings.start_url.c_str()), nullptr};

#ifndef DV_HOST_AUTOMATION
  refuse_inspector_server();
#endif
  WebKitWebContext* context = make_web_context(window);
  WebKitUserContentManager* manager = make_content_manager(window);
  // These three properties can be set only at construction, so the view is built with
  // g_object_new.
  window.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                             manager, "is-controlled-by-automation", automation_requested(), nullptr));
  allow_automation(context, window);
  linux_gtk::mark_web_view_start(context, window.view);
  g_signal_connect(window.view, "decide-policy", G_CALLBACK(on_decide_policy), &window);
  g_signal_connect(window.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(window.view, "drag-motion", G_CALLBACK(on_drag_motion), nullptr);
  g_signal_connect(window.view, "drag-drop", G_CALLBACK(on_drag_drop), nullptr);

  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(top), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(top), settings.width, settings.height);
  GdkGeometry limits{};
  limits.min_width = settings.min_width;
  limits.min_height = settings.min_height;
  // Only the minimum size flag is given, so the zeros in the other fields of `limits` are ignored.
  gtk_window_set_geometry_hints(GTK_WINDOW(top), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(top), GTK_WIDGET(window.view));
  g_signal_connect(top, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // From here until the loop ends, run_script_in_page has a view to work on.
  g_window = &window;
  webkit_web_view_load_uri(window.view, settings.start_url.c_str());
  gtk_widget_show_all(top);
  gtk_widget_grab_focus(GTK_WIDGET(window.view));
  linux_gtk::mark_startup("window shown");
  gtk_main();

  // Closing the window has destroyed the view, so the pointer is cleared before anything else. The
  // two unrefs then release the references returned by the make_ functions; the view took its own.
  g_window = nullptr;
  g_object_unref(manager);
  g_object_unref(context);
}

void run_script_in_page(const std::string& script) {
  if (g_window == nullptr) return;
  // The length is passed explicitly, so the script need not end at its first NUL. With no
  // callback, its result and any script error are dropped.
  webkit_web_view_evaluate_javascript(g_window->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace dv::platform
