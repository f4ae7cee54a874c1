#pragma once
// Find in page for one web view: a GtkSearchBar with a search entry, previous
// and next buttons and a match count, drawn over the top edge of the page
// (engine/webkit/window_layout_gtk.h), driven by the view's WebKitFindController. Included by the WebKitGTK
// engine only (the desktop libraries). Main thread.
//
// Typing searches as it goes (case-insensitive, wrapping at the end); Enter
// goes to the next match, Shift+Enter to the previous one; the count says
// "3 matches", "1 match" or "No matches". Escape or the close button hides the
// bar, removes the highlight and gives the keyboard back to the page.
//
// Layout: the bar lies over the page and takes no room from it, so opening it
// changes neither the view's bounds nor the page's viewport.

#include <webkit2/webkit2.h>

namespace orvane::engine::webkit {

class FindBar {
 public:
  // Does not touch the widget tree yet: the bar is built on the first Open.
  explicit FindBar(WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  // Shows the bar with the keyboard in its entry (any text there selected).
  // False when the view is not inside a window the engine built.
  bool Open();
  // Hides the bar and ends the search; the page gets the keyboard back.
  void Close();
  bool IsOpen() const;

 private:
  bool Build();
  void Search();
  void Step(bool backwards);
  void ShowCount(unsigned count);
  void OnSearchModeChanged();

  WebKitWebView* view_;
  WebKitFindController* finder_;
  GtkWidget* bar_ = nullptr;    // one reference held while built
  GtkWidget* entry_ = nullptr;  // inside bar_
  GtkWidget* count_ = nullptr;  // inside bar_
  bool bar_destroyed_ = false;
};

}  // namespace orvane::engine::webkit
