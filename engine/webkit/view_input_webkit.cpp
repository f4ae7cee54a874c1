#include "engine/webkit/view_input_webkit.h"

#include <gtk/gtk.h>

#include <optional>

#include "engine/policy/browser_input.h"
#include "engine/webkit/find_bar_webkit.h"
#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit {
namespace {

constexpr char kDataKey[] = "orvane-view-input";
// Where WebKitGTK keeps the view's pinch gesture (WebKitWebViewBase). Not API:
// when a WebKitGTK release stops keeping it there, pinch zoom cannot be
// switched off and a warning says so.
constexpr char kZoomGestureKey[] = "wk-view-zoom-gesture";

struct ViewInput {
  explicit ViewInput(WebKitWebView* v) : view(v), find_bar(v) {}
  WebKitWebView* view;
  bool browser_keys = true;
  FindBar find_bar;
  // The pinch gesture's own phase while pinch zoom is off.
  std::optional<GtkPropagationPhase> pinch_phase;
};

ViewInput* InputOf(WebKitWebView* view) { return static_cast<ViewInput*>(g_object_get_data(G_OBJECT(view), kDataKey)); }

KeyPress Translate(const GdkEventKey* e) {
  KeyPress press;
  switch (gdk_keyval_to_lower(e->keyval)) {
    case GDK_KEY_F5:
      press.key = BrowserKey::kF5;
      break;
    case GDK_KEY_r:
      press.key = BrowserKey::kR;
      break;
    case GDK_KEY_p:
      press.key = BrowserKey::kP;
      break;
    case GDK_KEY_f:
      press.key = BrowserKey::kF;
      break;
    default:
      press.key = BrowserKey::kOther;
      break;
  }
  press.ctrl = (e->state & GDK_CONTROL_MASK) != 0;
  press.shift = (e->state & GDK_SHIFT_MASK) != 0;
  press.alt = (e->state & (GDK_MOD1_MASK | GDK_SUPER_MASK | GDK_META_MASK)) != 0;
  return press;
}

// The print dialog runs its own loop until it closes, so it opens once the key
// event is over rather than inside WebKit's delivery of it. The view may be
// gone by then.
void PrintWhenIdle(WebKitWebView* view) {
  auto* weak = g_new0(GWeakRef, 1);
  g_weak_ref_init(weak, view);
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        auto* held = static_cast<WebKitWebView*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
        if (!held) return G_SOURCE_REMOVE;
        if (!gtk_widget_in_destruction(GTK_WIDGET(held))) {
          WebKitPrintOperation* operation = webkit_print_operation_new(held);
          GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(held));
          webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
          g_object_unref(operation);
        }
        g_object_unref(held);
        return G_SOURCE_REMOVE;
      },
      weak,
      +[](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        g_free(data);
      });
}

// A key press the page left alone (see the header): the browser shortcut, if
// it is one. True stops it here.
gboolean OnKeyPageLeftAlone(GtkWidget*, GdkEventKey* e, gpointer data) {
  auto* input = static_cast<ViewInput*>(data);
  if (!input->browser_keys) return FALSE;
  switch (BrowserActionFor(Translate(e))) {
    case BrowserAction::kNone:
      return FALSE;
    case BrowserAction::kReload:
      webkit_web_view_reload(input->view);
      return TRUE;
    case BrowserAction::kReloadBypassingCache:
      webkit_web_view_reload_bypass_cache(input->view);
      return TRUE;
    case BrowserAction::kPrint:
      PrintWhenIdle(input->view);
      return TRUE;
    case BrowserAction::kFind:
      return input->find_bar.Open();
  }
  return FALSE;
}

}  // namespace

void InstallViewInput(WebKitWebView* view) {
  auto* input = handoff::HandOff(std::make_unique<ViewInput>(view));
  g_object_set_data(G_OBJECT(view), kDataKey, input);
  // After the view's own handler: it lets through only what the page left alone.
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(OnKeyPageLeftAlone), input);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                     g_signal_handlers_disconnect_by_data(widget, data);
                     g_object_set_data(G_OBJECT(widget), kDataKey, nullptr);
                     handoff::DeleteHandedOff<ViewInput>(data);
                   }),
                   input);
}

void SetBrowserKeys(WebKitWebView* view, bool enabled) {
  ViewInput* input = InputOf(view);
  if (!input) return;
  input->browser_keys = enabled;
  if (!enabled) input->find_bar.Close();
}

void SetPinchZoom(WebKitWebView* view, bool enabled) {
  ViewInput* input = InputOf(view);
  if (!input) return;
  auto* gesture = static_cast<GObject*>(g_object_get_data(G_OBJECT(view), kZoomGestureKey));
  if (!gesture || !GTK_IS_GESTURE_ZOOM(gesture)) {
    log::Warn("pinch zoom cannot be switched: this WebKitGTK keeps its pinch gesture elsewhere");
    return;
  }
  // Without a phase the gesture gets no events at all; the touch points and
  // wheel events still go to the page.
  auto* controller = GTK_EVENT_CONTROLLER(gesture);
  if (!enabled && !input->pinch_phase) {
    input->pinch_phase = gtk_event_controller_get_propagation_phase(controller);
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_NONE);
  } else if (enabled && input->pinch_phase) {
    gtk_event_controller_set_propagation_phase(controller, *input->pinch_phase);
    input->pinch_phase.reset();
  }
}

bool AsksForNewWindow(WebKitNavigationAction* action) {
  NavigationCause cause = NavigationCause::kOther;
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      cause = NavigationCause::kLinkClick;
      break;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      cause = NavigationCause::kFormSubmission;
      break;
    default:
      break;
  }
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  return engine::AsksForNewWindow(cause, webkit_navigation_action_get_mouse_button(action),
                                  (modifiers & GDK_CONTROL_MASK) != 0, (modifiers & GDK_SHIFT_MASK) != 0);
}

}  // namespace orvane::engine::webkit
