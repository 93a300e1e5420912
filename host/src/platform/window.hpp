#pragma once
// The one window with the system web view. The core supplies what the page sees
// (console files, page scripts, bridge answers); the backend supplies the window.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dv::platform {

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

// Answers a request on the console's scheme. `target` is the request URL after
// its authority, still percent-encoded: path plus any query.
using ContentHandler = std::function<PageResponse(const std::string& target)>;

// Delivers one answer to the page. May be called from any thread, exactly once;
// the answer reaches the page on the main thread.
using BridgeReply = std::function<void(std::string answer)>;

// One bridge call: the calling page's origin ("scheme://host[:port]") and the
// message text the page script posted.
using BridgeHandler = std::function<void(const std::string& origin, const std::string& message, BridgeReply reply)>;

struct WindowSettings {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::string app_id;                     // names the per-user web view data and cache folders
  std::string scheme;                     // the console's own scheme, e.g. "dunvelo"
  std::string start_url;                  // e.g. "dunvelo://localhost/index.html"
  std::string bridge_name;                // the page posts to window.webkit.messageHandlers[bridge_name]
  std::vector<std::string> page_scripts;  // in order, at document start, main frame only
};

// Opens the display. False when there is none (the app cannot start).
// `app_id` becomes the window's class and application id, so desktop shells
// match the window to the installed desktop entry and icon of that name.
bool init_display(int& argc, char**& argv, const std::string& app_id);

// Creates the window, loads the start page and runs the event loop until the
// window is closed.
void run_window(const WindowSettings& settings, ContentHandler content, BridgeHandler bridge);

// Evaluates `script` in the window's page (channel messages). Main thread only;
// does nothing before the window exists.
void run_script_in_page(const std::string& script);

}  // namespace dv::platform
