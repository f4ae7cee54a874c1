/*
 * Turns the menu descriptions of the application into GTK widgets and carries out the window,
 * editing and message commands of predefined items. A window menu or a pop-up is built from
 * scratch on each call: AppendEntries and BuildEntry call each other down through the submenus,
 * and widgets are replaced rather than updated. An activated entry does not call back from its
 * signal; OnActivate posts a copy of the callback and the window label to the main loop. Windows
 * are looked up by label at each call, and the accelerator group of a menu bar is kept as data on
 * its window so that the next menu can take it down.
 */
#include "families/menu/gtk_menu_backend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/webkit/window_widgets_gtk.h"
#include "families/menu/mnemonic.h"
#include "support/handoff.h"

namespace orvane::families::menu {
namespace {

// The GObject data key on a window of the accelerators of its menu bar.
constexpr char kMenuAccelsKey[] = "orvane-menu-accels";

// Height in pixels that icons are scaled to; the width follows from the image's proportions.
constexpr int kIconSize = 16;

// Runs an entry's activation once the toolkit has finished with the event, so
// the callback may replace the menu that was used.
struct Activation {
  // Called with window_label, so one callback can serve the same entry in several windows.
  std::function<void(const std::string&)> activate;
  std::string window_label;
};

// The signal connection owns `data` and frees it with the menu item. The idle call gets its own
// copy, because the item may be gone by the time it runs.
void OnActivate(GtkMenuItem*, gpointer data) {
  auto* pending = handoff::HandOff(std::make_unique<Activation>(*static_cast<Activation*>(data)));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer p) -> gboolean {
        // Only borrowed here: the destroy function given to g_idle_add_full deletes it once the
        // source is removed.
        auto* a = static_cast<Activation*>(p);
        a->activate(a->window_label);
        return G_SOURCE_REMOVE;
      },
      pending, handoff::DeleteHandedOff<Activation>);
}

// Finds letters, digits, F keys and numpad digits by their distance from the first key of the run:
// kC is 2 after kA, so it gives GDK_KEY_a + 2, which is GDK_KEY_c. This relies on those runs being
// unbroken and in order in Key. Other keys are listed one by one, and 0 means there is no keyval,
// on which BuildEntry binds nothing.
guint Keyval(Key key) {
  auto in = [key](Key first, Key last) { return key >= first && key <= last; };
  auto offset = [key](Key first) { return static_cast<guint>(static_cast<int>(key) - static_cast<int>(first)); };
  // Letters use the lower-case keyval even with Shift, which is carried by the modifier mask
  // instead.
  if (in(Key::kA, Key::kZ)) return GDK_KEY_a + offset(Key::kA);
  if (in(Key::kDigit0, Key::kDigit9)) return GDK_KEY_0 + offset(Key::kDigit0);
  if (in(Key::kF1, Key::kF24)) return GDK_KEY_F1 + offset(Key::kF1);
  if (in(Key::kNumpad0, Key::kNumpad9)) return GDK_KEY_KP_0 + offset(Key::kNumpad0);
  switch (key) {
    case Key::kBackquote:
      return GDK_KEY_grave;
    case Key::kBackslash:
      return GDK_KEY_backslash;
    case Key::kBracketLeft:
      return GDK_KEY_bracketleft;
    case Key::kBracketRight:
      return GDK_KEY_bracketright;
    case Key::kComma:
      return GDK_KEY_comma;
    case Key::kEqual:
      return GDK_KEY_equal;
    case Key::kMinus:
      return GDK_KEY_minus;
    case Key::kPeriod:
      return GDK_KEY_period;
    case Key::kQuote:
      return GDK_KEY_apostrophe;
    case Key::kSemicolon:
      return GDK_KEY_semicolon;
    case Key::kSlash:
      return GDK_KEY_slash;
    case Key::kBackspace:
      return GDK_KEY_BackSpace;
    case Key::kCapsLock:
      return GDK_KEY_Caps_Lock;
    case Key::kEnter:
      return GDK_KEY_Return;
    case Key::kSpace:
      return GDK_KEY_space;
    case Key::kTab:
      return GDK_KEY_Tab;
    case Key::kDelete:
      return GDK_KEY_Delete;
    case Key::kEnd:
      return GDK_KEY_End;
    case Key::kHome:
      return GDK_KEY_Home;
    case Key::kInsert:
      return GDK_KEY_Insert;
    case Key::kPageDown:
      return GDK_KEY_Page_Down;
    case Key::kPageUp:
      return GDK_KEY_Page_Up;
    case Key::kPrintScreen:
      return GDK_KEY_Print;
    case Key::kScrollLock:
      return GDK_KEY_Scroll_Lock;
    case Key::kPause:
      return GDK_KEY_Pause;
    case Key::kEscape:
      return GDK_KEY_Escape;
    case Key::kArrowDown:
      return GDK_KEY_Down;
    case Key::kArrowLeft:
      return GDK_KEY_Left;
    case Key::kArrowRight:
      return GDK_KEY_Right;
    case Key::kArrowUp:
      return GDK_KEY_Up;
    case Key::kNumLock:
      return GDK_KEY_Num_Lock;
    case Key::kNumpadAdd:
      return GDK_KEY_KP_Add;
    case Key::kNumpadDecimal:
      return GDK_KEY_KP_Decimal;
    case Key::kNumpadDivide:
      return GDK_KEY_KP_Divide;
    case Key::kNumpadEnter:
      return GDK_KEY_KP_Enter;
    case Key::kNumpadEqual:
      return GDK_KEY_KP_Equal;
    case Key::kNumpadMultiply:
      return GDK_KEY_KP_Multiply;
    case Key::kNumpadSubtract:
      return GDK_KEY_KP_Subtract;
    case Key::kAudioVolumeDown:
      return GDK_KEY_AudioLowerVolume;
    case Key::kAudioVolumeUp:
      return GDK_KEY_AudioRaiseVolume;
    case Key::kAudioVolumeMute:
      return GDK_KEY_AudioMute;
    case Key::kMediaPlay:
      return GDK_KEY_AudioPlay;
    case Key::kMediaPause:
      return GDK_KEY_AudioPause;
    // Shares the keyval of kMediaPlay, so the two keys bind the same shortcut.
    case Key::kMediaPlayPause:
      return GDK_KEY_AudioPlay;
    case Key::kMediaStop:
      return GDK_KEY_AudioStop;
    case Key::kMediaTrackNext:
      return GDK_KEY_AudioNext;
    case Key::kMediaTrackPrevious:
      return GDK_KEY_AudioPrev;
    default:
      return 0;
  }
}

// Combines the flags into one mask, 0 when none is set; Alt is MOD1 in GDK's terms.
GdkModifierType Modifiers(const Accelerator& a) {
  int mods = 0;
  if (a.ctrl) mods |= GDK_CONTROL_MASK;
  if (a.shift) mods |= GDK_SHIFT_MASK;
  if (a.alt) mods |= GDK_MOD1_MASK;
  if (a.super) mods |= GDK_SUPER_MASK;
  return static_cast<GdkModifierType>(mods);
}

// A copy of the pixels, scaled to the height of a menu icon.
GtkWidget* IconImage(const Image& image) {
  // g_bytes_new copies the pixels, so the widget does not depend on `image` staying alive. The
  // pixbuf then holds its own reference to the bytes, which is why ours is dropped right after.
  GBytes* bytes = g_bytes_new(image.rgba().data(), image.rgba().size());
  const int width = static_cast<int>(image.width());
  const int height = static_cast<int>(image.height());
  // Four bytes per pixel with no padding between rows. The side limit in CheckIcon is what keeps
  // width * 4 within an int.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4);
  g_bytes_unref(bytes);
  if (height != kIconSize) {
    const double scale = static_cast<double>(kIconSize) / height;
    // A 64x32 image has scale 0.5 and becomes 32x16. A 1x100 image would round to width 0, which
    // GDK does not accept, so the width is at least 1.
    const int scaled_width = std::max(1, static_cast<int>(std::lround(width * scale)));
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, scaled_width, kIconSize, GDK_INTERP_BILINEAR);
    g_object_unref(pixbuf);
    pixbuf = scaled;
  }
  GtkWidget* widget = gtk_image_new_from_pixbuf(pixbuf);
  // The image widget keeps its own reference to the pixbuf.
  g_object_unref(pixbuf);
  return widget;
}

// Declared ahead because AppendEntries and BuildEntry call each other.
GtkWidget* BuildEntry(const MenuEntryView& entry, const std::string& window_label, GtkAccelGroup* accels);

// Adds the entries in order after those already in the shell. `accels` may be null, and then no
// entry at any level below gets a key binding.
void AppendEntries(GtkMenuShell* shell, const MenuView& entries, const std::string& window_label,
                   GtkAccelGroup* accels) {
  for (const MenuEntryView& entry : entries) gtk_menu_shell_append(shell, BuildEntry(entry, window_label, accels));
}

// Builds the widget of one entry, with everything below it for a submenu. The result has a
// floating reference, which the menu shell takes over when the item is appended. Separators return
// early, without text, state or handler.
GtkWidget* BuildEntry(const MenuEntryView& entry, const std::string& window_label, GtkAccelGroup* accels) {
  if (entry.kind == MenuKind::kPredefined && entry.predefined == PredefinedKind::kSeparator) {
    return gtk_separator_menu_item_new();
  }
  GtkWidget* item;
  if (entry.kind == MenuKind::kCheck) {
    item = gtk_check_menu_item_new();
    // Before the activation handler: setting the mark activates the item.
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item), entry.checked);
  } else {
    item = gtk_menu_item_new();
  }

  // The text with its mnemonic, an icon before it and the accelerator after it.
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (entry.icon) gtk_box_pack_start(GTK_BOX(row), IconImage(*entry.icon), FALSE, FALSE, 0);
  GtkWidget* label = gtk_label_new_with_mnemonic(UnderscoreMnemonics(entry.text).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  // The label sits in a box inside the item, so it is told which widget its underlined letter
  // activates.
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), item);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  if (!entry.accelerator_text.empty()) {
    // This is only text and binds nothing. It therefore also appears in pop-up menus, and beside
    // predefined items whose keys the web view handles itself.
    GtkWidget* shortcut = gtk_label_new(entry.accelerator_text.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(shortcut), "accelerator");
    gtk_widget_set_margin_start(shortcut, 18);
    gtk_box_pack_end(GTK_BOX(row), shortcut, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(item), row);
  gtk_widget_set_sensitive(item, entry.enabled);

  // The submenu's entries join the same accelerator group, so their shortcuts work while the
  // submenu is closed.
  if (entry.kind == MenuKind::kSubmenu) {
    GtkWidget* submenu = gtk_menu_new();
    AppendEntries(GTK_MENU_SHELL(submenu), entry.items, window_label, accels);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), submenu);
  }
  if (accels && entry.accelerator) {
    const guint keyval = Keyval(entry.accelerator->key);
    const GdkModifierType mods = Modifiers(*entry.accelerator);
    // GTK refuses some combinations, such as an arrow key without a modifier. Such an entry still
    // shows its shortcut text and can be clicked, but the key is not bound.
    if (keyval != 0 && gtk_accelerator_valid(keyval, mods)) {
      gtk_widget_add_accelerator(item, "activate", accels, keyval, mods, GTK_ACCEL_VISIBLE);
    }
  }
  if (entry.activate) {
    // The connection takes ownership of this Activation and deletes it when the handler goes away
    // with the item. An entry without a callback gets no handler at all.
    g_signal_connect_data(
        item, "activate", G_CALLBACK(OnActivate),
        handoff::HandOff(std::make_unique<Activation>(Activation{entry.activate, window_label})),
        +[](gpointer data, GClosure*) { handoff::DeleteHandedOff<Activation>(data); }, GConnectFlags(0));
  }
  return item;
}

// The web view editing commands go to: the focused one, else the window's first.
WebKitWebView* WebViewOf(const engine::webkit::WindowWidgets::WindowParts& window) {
  // The focus widget may be null or something other than a web view, such as a text entry. The
  // result is null when first_view is null too, and Edit relies on that to reach its entry branch.
  GtkWidget* focus = gtk_window_get_focus(window.toplevel);
  if (focus && WEBKIT_IS_WEB_VIEW(focus)) return WEBKIT_WEB_VIEW(focus);
  return window.first_view;
}

// The event a pop-up menu is shown for: the one being handled, or a stand-in
// naming the pointer when the request came from a page rather than a click.
GdkEvent* TriggerEvent(GtkWindow* window) {
  // gtk_get_current_event returns a copy, so the caller owns the event on both paths and must
  // release it with gdk_event_free.
  if (GdkEvent* current = gtk_get_current_event()) return current;
  GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  // gdk_event_free drops a reference to the event's window, so the event needs one of its own. The
  // window is null while the toplevel is not realized.
  event->button.window = gdk_window ? GDK_WINDOW(g_object_ref(gdk_window)) : nullptr;
  event->button.time = GDK_CURRENT_TIME;
  event->button.button = 3;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window)));
  // GTK takes the pointer position for the pop-up from the device of the event.
  if (seat) gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  return event;
}

// A label may name a window that has closed since the caller got it. Each method decides what that
// means: Popup reports an error, ShowWindowMenu and RunPredefined do nothing, and ShowMessage
// shows its dialog without a parent.
class GtkMenuBackend final : public MenuBackend {
 public:
  explicit GtkMenuBackend(engine::webkit::WindowWidgets& windows) : windows_(windows) {}

  bool HasWindow(const std::string& label) override { return windows_.FindWindow(label).has_value(); }

  std::vector<std::string> WindowLabels() override { return windows_.WindowLabels(); }

  // Takes down the old bar and its shortcuts first, then builds the new ones; without a `menu` the
  // window is left with neither.
  void ShowWindowMenu(const std::string& label, const std::optional<MenuView>& menu) override {
    std::optional<engine::webkit::WindowWidgets::WindowParts> found = windows_.FindWindow(label);
    if (!found) return;
    GtkWindow* window = found->toplevel;
    windows_.SetMenuBar(label, nullptr);
    if (auto* old_accels = static_cast<GtkAccelGroup*>(g_object_get_data(G_OBJECT(window), kMenuAccelsKey))) {
      // The window holds a reference of its own to the group, so clearing the data alone would
      // leave the old shortcuts working.
      gtk_window_remove_accel_group(window, old_accels);
      g_object_set_data(G_OBJECT(window), kMenuAccelsKey, nullptr);  // drops the reference
    }
    if (!menu) return;

    GtkAccelGroup* accels = gtk_accel_group_new();
    gtk_window_add_accel_group(window, accels);
    // Hands the reference from gtk_accel_group_new to the window's data, to be dropped when the
    // data is cleared or the window is finalized.
    g_object_set_data_full(G_OBJECT(window), kMenuAccelsKey, accels, g_object_unref);
    GtkWidget* bar = gtk_menu_bar_new();
    AppendEntries(GTK_MENU_SHELL(bar), *menu, label, accels);
    windows_.SetMenuBar(label, bar);
  }

  Status Popup(const std::string& label, const MenuView& menu, const std::optional<PopupPosition>& at) override {
    std::optional<engine::webkit::WindowWidgets::WindowParts> found = windows_.FindWindow(label);
    if (!found) return Error("window not found");
    GtkWindow* window = found->toplevel;
    GtkWidget* popup = gtk_menu_new();
    // No accelerator group: a pop-up shows shortcut texts but binds no keys, since it exists only
    // while it is open.
    AppendEntries(GTK_MENU_SHELL(popup), menu, label, nullptr);
    gtk_menu_attach_to_widget(GTK_MENU(popup), GTK_WIDGET(window), nullptr);
    gtk_widget_show_all(popup);
    // Gone once closed; later than the activation of the chosen entry, which
    // GTK runs after closing the menu.
    g_signal_connect(popup, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                       // G_PRIORITY_DEFAULT_IDLE is 200 and the G_PRIORITY_DEFAULT used by
                       // OnActivate is 0. Lower numbers run first, so the chosen entry's callback
                       // runs before the menu is destroyed. The extra reference keeps the menu
                       // object valid until then, even if something else destroys it earlier.
                       g_idle_add_full(
                           G_PRIORITY_DEFAULT_IDLE,
                           +[](gpointer p) -> gboolean {
                             gtk_widget_destroy(GTK_WIDGET(p));
                             return G_SOURCE_REMOVE;
                           },
                           g_object_ref(shell), g_object_unref);
                     }),
                     nullptr);
    GdkEvent* trigger = TriggerEvent(window);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    // A position needs a realized window to be measured from; without one, or without a position,
    // the menu opens at the pointer.
    if (at && gdk_window) {
      double x = at->x, y = at->y;
      // GTK works in logical pixels: a physical x of 300 on a display with scale 2 becomes 150.
      if (at->physical) {
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
        x /= scale;
        y /= scale;
      }
      // Client coordinates start at the client area's corner, below the menu bar.
      int content_x = 0, content_y = 0;
      // With a menu bar 28 pixels high, content_y is 28 and a client y of 150 becomes 178 in the
      // toplevel.
      gtk_widget_translate_coordinates(found->client_area, GTK_WIDGET(window), 0, 0, &content_x, &content_y);
      // Fractions are cut off. The two north-west gravities put the menu's top left corner at the
      // corner of this one-pixel rectangle.
      GdkRectangle rect{static_cast<int>(x) + content_x, static_cast<int>(y) + content_y, 1, 1};
      gtk_menu_popup_at_rect(GTK_MENU(popup), gdk_window, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                             trigger);
    } else {
      gtk_menu_popup_at_pointer(GTK_MENU(popup), trigger);
    }
    gdk_event_free(trigger);
    return Ok();
  }

  Status CheckIcon(const Image& image) override {
    // 536870911, the largest side whose row of four-byte pixels (2147483644 bytes) still fits the
    // int that IconImage passes to GDK.
    constexpr std::uint32_t kMaxSide = INT_MAX / 4;
    // A height of 0 would also make IconImage divide by zero when it works out the scale.
    if (image.width() == 0 || image.height() == 0) {
      return Error("OS error when instantiating the icon: an icon needs at least one pixel");
    }
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
      return Error("OS error when instantiating the icon: an icon side may be at most " + std::to_string(kMaxSide) +
                   " pixels");
    }
    return Ok();
  }

  void RunPredefined(PredefinedKind kind, const std::string& window_label) override {
    std::optional<engine::webkit::WindowWidgets::WindowParts> found = windows_.FindWindow(window_label);
    if (!found) return;
    GtkWindow* window = found->toplevel;
    switch (kind) {
      case PredefinedKind::kCopy:
      case PredefinedKind::kCut:
      case PredefinedKind::kPaste:
      case PredefinedKind::kSelectAll:
      case PredefinedKind::kUndo:
      case PredefinedKind::kRedo:
        Edit(*found, kind);
        break;
      case PredefinedKind::kMinimize:
        gtk_window_iconify(window);
        break;
      case PredefinedKind::kMaximize:
        gtk_window_maximize(window);
        break;
      case PredefinedKind::kFullscreen: {
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
        // Asks the window for its real state instead of remembering the last command, so the
        // toggle stays right when full screen was entered or left by other means.
        if (gdk_window && (gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_FULLSCREEN)) {
          gtk_window_unfullscreen(window);
        } else {
          gtk_window_fullscreen(window);
        }
        break;
      }
      case PredefinedKind::kHide:
        gtk_widget_hide(GTK_WIDGET(window));
        break;
      case PredefinedKind::kCloseWindow:
        // Asks for closing as the title bar button does, so a delete-event handler can still keep
        // the window open.
        gtk_window_close(window);
        break;
      default:  // no window command: Separator, HideOthers, ShowAll, Services (and About, Quit: the core's)
        break;
    }
  }

  // Returns at once without waiting for an answer; the dialog stays up on its own and goes away
  // with its parent window, if it has one.
  void ShowMessage(const std::string& window_label, const std::string& title, const std::string& text) override {
    std::optional<engine::webkit::WindowWidgets::WindowParts> found = windows_.FindWindow(window_label);
    GtkWindow* window = found ? found->toplevel : nullptr;
    // The text is passed as an argument to "%s" so that a percent sign in it is not read as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO, GTK_BUTTONS_OK,
                                               "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Closing the dialog from its title bar also emits "response", so this covers the OK button
    // and the close button alike.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
  }

 private:
  // Clipboard and editing commands go to the web view, or to a focused entry.
  static void Edit(const engine::webkit::WindowWidgets::WindowParts& window, PredefinedKind kind) {
    // A web view takes precedence: the entry branch below is reached only when WebViewOf finds
    // none.
    if (WebKitWebView* view = WebViewOf(window)) {
      const char* command = nullptr;
      switch (kind) {
        case PredefinedKind::kCopy:
          command = WEBKIT_EDITING_COMMAND_COPY;
          break;
        case PredefinedKind::kCut:
          command = WEBKIT_EDITING_COMMAND_CUT;
          break;
        case PredefinedKind::kPaste:
          command = WEBKIT_EDITING_COMMAND_PASTE;
          break;
        case PredefinedKind::kSelectAll:
          command = WEBKIT_EDITING_COMMAND_SELECT_ALL;
          break;
        case PredefinedKind::kUndo:
          command = WEBKIT_EDITING_COMMAND_UNDO;
          break;
        case PredefinedKind::kRedo:
          command = WEBKIT_EDITING_COMMAND_REDO;
          break;
        default:
          return;
      }
      webkit_web_view_execute_editing_command(view, command);
      return;
    }
    GtkWidget* focus = gtk_window_get_focus(window.toplevel);
    // The focus may be on nothing or on a widget without editable text, and then the command is
    // dropped.
    if (!focus || !GTK_IS_EDITABLE(focus)) return;
    GtkEditable* editable = GTK_EDITABLE(focus);
    switch (kind) {
      case PredefinedKind::kCopy:
        gtk_editable_copy_clipboard(editable);
        break;
      case PredefinedKind::kCut:
        gtk_editable_cut_clipboard(editable);
        break;
      case PredefinedKind::kPaste:
        gtk_editable_paste_clipboard(editable);
        break;
      case PredefinedKind::kSelectAll:
        // An end of -1 means the end of the text.
        gtk_editable_select_region(editable, 0, -1);
        break;
      default:
        break;  // entries keep no undo history of their own
    }
  }

  // Not owned; it must outlive this backend.
  engine::webkit::WindowWidgets& windows_;
};

}  // namespace

// The backend keeps a reference to `windows`, so `windows` must stay alive as long as any holder
// of the returned pointer uses it.
std::shared_ptr<MenuBackend> CreateGtkMenuBackend(engine::webkit::WindowWidgets& windows) {
  return std::make_shared<GtkMenuBackend>(windows);
}

}  // namespace orvane::families::menu
