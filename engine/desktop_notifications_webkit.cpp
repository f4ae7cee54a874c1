/*
 * Passes one web view's notifications to the desktop over D-Bus and carries clicks and closings
 * back. The engine's signal enters Show, which connects on first use and sends Notify without
 * waiting for the answer. The reply brings the desktop id, under which Track files the
 * notification in shown_; OnSignal looks there for clicks and desktop closings, OnPageClosed for
 * closings by the page. A reply can arrive after the view is gone, so each pending call shares a
 * flag with the center.
 */
#include "engine/desktop_notifications_webkit.h"

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit_ui {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kCenterKey[] = "orvane-desktop-notifications";

// The notifications of one web view that the desktop shows.
class NotificationCenter {
 public:
  explicit NotificationCenter(WebKitWebView* view) : view_(view) {}
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  ~NotificationCenter() {
    // Calls still waiting for a reply hold this flag beside a raw pointer to the center; it tells
    // them the pointer is no longer valid.
    alive_->dead = true;
    if (bus_) {
      // The callbacks carry `this`, so they must be off before the object goes; the shared bus
      // connection can outlive it.
      for (guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_, id);
      g_object_unref(bus_);
    }
    for (auto& [id, notification] : shown_) Forget(notification);
  }

  // Handles the engine's show-notification: TRUE when the notification went
  // (or goes) to the desktop service.
  gboolean Show(WebKitNotification* notification) {
    if (!Connect()) return FALSE;  // the engine tries its own way
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // Actions are a flat list of pairs, key then label; OnSignal compares the key, so both places
    // must use the same one.
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Open");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    const char* app_name = g_get_application_name();
    // g_variant_new consumes both builders and the call takes the floating result, so nothing is
    // freed here. The 0 asks for a new notification rather than replacing one; -1 leaves the
    // expiry to the service.
    GVariant* params = g_variant_new("(susssasa{sv}i)", app_name ? app_name : "Orvane", 0u, "", title ? title : "",
                                     body ? body : "", &actions, &hints, -1);
    // The extra reference keeps the notification alive until OnNotifyReply, which either drops it
    // or passes it on to Track.
    auto* call = HandOff(
        std::make_unique<PendingCall>(PendingCall{alive_, this, WEBKIT_NOTIFICATION(g_object_ref(notification))}));
    g_dbus_connection_call(bus_, kService, kPath, kInterface, "Notify", params, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &NotificationCenter::OnNotifyReply, call);
    return TRUE;
  }

 private:
  struct Alive {
    bool dead = false;
  };
  struct PendingCall {
    std::shared_ptr<Alive> alive;
    NotificationCenter* center;
    WebKitNotification* notification;  // one reference
  };

  bool Connect() {
    if (bus_) return true;
    // A failed connection is remembered, so later notifications go straight back to the engine
    // without another try or warning.
    if (connect_failed_) return false;
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus_) {
      log::Warn(std::string("notifications cannot be shown: no session bus (") + (error ? error->message : "?") + ")");
      g_clear_error(&error);
      connect_failed_ = true;
      return false;
    }
    subscriptions_[0] =
        g_dbus_connection_signal_subscribe(bus_, nullptr, kInterface, "ActionInvoked", kPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, &NotificationCenter::OnSignal, this, nullptr);
    subscriptions_[1] =
        g_dbus_connection_signal_subscribe(bus_, nullptr, kInterface, "NotificationClosed", kPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, &NotificationCenter::OnSignal, this, nullptr);
    return true;
  }

  static void OnNotifyReply(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back what Show handed off, so every return frees the record; the notification in it is
    // a raw pointer and needs its own unref.
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
      log::Warn(std::string("a notification was not shown: ") + (error ? error->message : "?"));
      g_clear_error(&error);
      g_object_unref(call->notification);
      return;
    }
    guint32 id = 0;
    g_variant_get(reply, "(u)", &id);
    g_variant_unref(reply);
    // With the view gone, `center` dangles, so this test must come before any use of it.
    if (call->alive->dead) {
      g_object_unref(call->notification);
      return;
    }
    call->center->Track(id, call->notification);  // takes the reference
  }

  void Track(guint32 id, WebKitNotification* notification) {
    const char* title = webkit_notification_get_title(notification);
    log::Debug(std::string("notification shown: ") + (title ? title : ""));
    shown_[id] = notification;
    // The page closes it (close(), or a newer one with the same tag): withdraw it.
    g_signal_connect(notification, "closed", G_CALLBACK(+[](WebKitNotification* n, gpointer self) {
                       static_cast<NotificationCenter*>(self)->OnPageClosed(n);
                     }),
                     this);
  }

  void OnPageClosed(WebKitNotification* notification) {
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
      if (it->second != notification) continue;
      g_dbus_connection_call(bus_, kService, kPath, kInterface, "CloseNotification", g_variant_new("(u)", it->first),
                             nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
      // With the entry gone at once, a NotificationClosed that answers the request above finds no
      // id and is ignored.
      Forget(it->second);
      shown_.erase(it);
      return;
    }
  }

  void Forget(WebKitNotification* notification) {
    // Disconnecting comes first: the engine may hold the notification longer, and its "closed"
    // would then reach a center that no longer tracks it.
    g_signal_handlers_disconnect_by_data(notification, this);
    g_object_unref(notification);
  }

  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                       GVariant* parameters, gpointer self) {
    auto* center = static_cast<NotificationCenter*>(self);
    guint32 id = 0;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const char* action = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &action);
      auto it = center->shown_.find(id);
      // Centers of several views share one bus connection and hear each other's signals; an id
      // missing from shown_ is not this view's.
      if (it == center->shown_.end() || g_strcmp0(action, "default") != 0) return;
      webkit_notification_clicked(it->second);
      GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(center->view_));
      if (GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      auto it = center->shown_.find(id);
      if (it == center->shown_.end()) return;
      center->Forget(it->second);
      center->shown_.erase(it);
    }
  }

  // Holds no reference: the view owns this center through its object data, and a reference back
  // would keep both alive.
  WebKitWebView* view_;
  GDBusConnection* bus_ = nullptr;
  bool connect_failed_ = false;
  guint subscriptions_[2] = {0, 0};
  std::map<guint32, WebKitNotification*> shown_;  // desktop id -> notification (one reference each)
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace

void ShowDesktopNotifications(WebKitWebView* view) {
  auto* center = HandOff(std::make_unique<NotificationCenter>(view));
  // The view frees the center when it is finalized. Call this once per view, since storing another
  // center under the key frees the first.
  g_object_set_data_full(G_OBJECT(view), kCenterKey, center, DeleteHandedOff<NotificationCenter>);
  g_signal_connect(view, "show-notification",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNotification* n, gpointer self) -> gboolean {
                     return static_cast<NotificationCenter*>(self)->Show(n);
                   }),
                   center);
}

}  // namespace orvane::engine::webkit_ui
