#include "engine/webkit/desktop_notifications_webkit.h"

#include <gtk/gtk.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/policy/notification_text.h"
#include "support/handoff.h"
#include "support/log.h"

namespace orvane::engine::webkit {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kInterface[] = "org.freedesktop.Notifications";
constexpr char kBus[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kCenterKey[] = "orvane-desktop-notifications";

// The most notifications of one web view on the desktop or on their way there
// (waiting for the service's capabilities or for its answer). Each holds the
// engine's notification and its texts until the page or the desktop closes it.
// A desktop shows a handful at once and lists a few dozen; a page with more is
// flooding the user (and the host), so further ones are refused.
constexpr size_t kMaxNotificationsHeld = 32;
// The longest title or body (in bytes) a notification may have to be shown.
// What a desktop shows is cut far shorter (engine/policy/notification_text.h); this
// bounds what the held notifications keep: 32 × 2 × 64 KiB at most.
constexpr size_t kMaxNotificationTextBytes = 64 << 10;
// How long a call to the service may take. A service answers in milliseconds;
// a stalled one gives its notifications' places back after this.
constexpr int kCallTimeoutMs = 10000;
// At most one refusal line on standard error this often (with the count of the
// refusals since the last line), so a page's loop cannot fill the log.
constexpr gint64 kRefusalReportIntervalUs = gint64{10} * G_USEC_PER_SEC;

// The serialized origin of `uri` as the engine sees it; empty for an opaque one.
std::string OriginOf(const char* uri) {
  if (!uri) return {};
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(uri);
  if (!origin) return {};
  gchar* text = webkit_security_origin_to_string(origin);  // NULL for an opaque one
  std::string result = text ? text : "";
  g_free(text);
  webkit_security_origin_unref(origin);
  return result;
}

size_t Length(const char* text) { return text ? std::strlen(text) : 0; }

// Closes a refused notification for the page once the engine has finished
// showing it (closing it inside the engine's show would reach the page before
// its show).
void CloseSoon(WebKitNotification* notification) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer n) -> gboolean {
        webkit_notification_close(WEBKIT_NOTIFICATION(n));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(notification), g_object_unref);
}

// The notifications of one web view that the desktop shows.
class NotificationCenter {
 public:
  explicit NotificationCenter(WebKitWebView* view) : view_(view) {}
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  ~NotificationCenter() {
    alive_->dead = true;
    for (auto& [notification, held] : held_) {
      g_signal_handlers_disconnect_by_data(notification, this);
      g_object_unref(notification);
    }
    if (bus_) {
      for (guint id : subscriptions_) g_dbus_connection_signal_unsubscribe(bus_, id);
      g_object_unref(bus_);
    }
  }

  // Handles the engine's show-notification. Always TRUE: the engine's own way
  // would send the page's text unescaped.
  gboolean Show(WebKitNotification* notification) {
    if (held_.count(notification)) return TRUE;  // shown again: it is on its way or shown
    std::string origin = OriginOf(webkit_web_view_get_uri(view_));
    if (!Connect()) {
      CloseSoon(notification);
      return TRUE;
    }
    if (origin.empty()) {
      Refuse(notification, Refusal::kNoOrigin, "a notification of a page without an origin is refused");
      return TRUE;
    }
    if (Length(webkit_notification_get_title(notification)) > kMaxNotificationTextBytes ||
        Length(webkit_notification_get_body(notification)) > kMaxNotificationTextBytes) {
      Refuse(notification, Refusal::kTooLong,
             "a notification of " + origin + " is refused: its text is longer than " +
                 std::to_string(kMaxNotificationTextBytes) + " bytes");
      return TRUE;
    }
    if (held_.size() >= kMaxNotificationsHeld) {
      Refuse(notification, Refusal::kTooMany,
             "notifications of " + origin + " are refused: " + std::to_string(kMaxNotificationsHeld) +
                 " of its notifications are on the desktop or on their way there");
      return TRUE;
    }
    held_[WEBKIT_NOTIFICATION(g_object_ref(notification))] = Held{std::move(origin)};
    // The page closes it (close(), or a newer one with the same tag).
    g_signal_connect(notification, "closed", G_CALLBACK(+[](WebKitNotification* n, gpointer self) {
                       static_cast<NotificationCenter*>(self)->OnPageClosed(n);
                     }),
                     this);
    Pump();
    return TRUE;
  }

 private:
  enum class Stage { kWaiting, kSending, kShown };
  // Why a notification was not shown; each kind has its own report line.
  enum class Refusal { kNoOrigin, kTooLong, kTooMany, kNoService, kNotShown, kCount };
  struct Reported {
    size_t held_back = 0;  // since the last line
    gint64 last_us = 0;    // when the last line was written
  };
  struct Held {
    std::string origin;  // of the page that showed it
    Stage stage = Stage::kWaiting;
    guint32 id = 0;  // the service's id, once shown
  };
  struct Alive {
    bool dead = false;
  };
  // One asynchronous call of this center; `notification` holds one reference.
  struct PendingCall {
    std::shared_ptr<Alive> alive;
    NotificationCenter* center;
    unsigned generation;
    WebKitNotification* notification = nullptr;
  };

  bool Connect() {
    if (bus_) return true;
    if (connect_failed_) return false;
    GError* error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus_) {
      log::Warn(std::string("notifications cannot be shown: no session bus (") + (error ? error->message : "?") + ")");
      g_clear_error(&error);
      connect_failed_ = true;
      return false;
    }
    // Senders are checked in OnSignal: only the service that shows a notification speaks for it.
    subscriptions_[0] =
        g_dbus_connection_signal_subscribe(bus_, nullptr, kInterface, "ActionInvoked", kPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, &NotificationCenter::OnSignal, this, nullptr);
    subscriptions_[1] =
        g_dbus_connection_signal_subscribe(bus_, nullptr, kInterface, "NotificationClosed", kPath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, &NotificationCenter::OnSignal, this, nullptr);
    subscriptions_[2] = g_dbus_connection_signal_subscribe(bus_, kBus, kBus, "NameOwnerChanged", kBusPath, kService,
                                                           G_DBUS_SIGNAL_FLAGS_NONE,
                                                           &NotificationCenter::OnOwnerChanged, this, nullptr);
    return true;
  }

  // Sends what waits, once the service is known; otherwise asks for it.
  void Pump() {
    if (!service_) {
      if (!asking_) AskService();
      return;
    }
    for (auto& [notification, held] : held_) {
      if (held.stage == Stage::kWaiting) Send(notification, held);
    }
  }

  // Learns which process serves the name (starting it when the bus knows how,
  // if none does) and what it can do: GetNameOwner, StartServiceByName and
  // GetNameOwner once more when the name had no owner, GetCapabilities.
  void AskService() {
    asking_ = true;
    started_ = false;
    AskOwner();
  }

  void AskOwner() {
    Call(kBus, kBusPath, kBus, "GetNameOwner", g_variant_new("(s)", kService), G_VARIANT_TYPE("(s)"),
         &NotificationCenter::OnOwner);
  }

  void Call(const char* to, const char* path, const char* interface, const char* method, GVariant* params,
            const GVariantType* reply_type, GAsyncReadyCallback done, WebKitNotification* notification = nullptr) {
    auto* call = handoff::HandOff(std::make_unique<PendingCall>(PendingCall{
        alive_, this, generation_, notification ? WEBKIT_NOTIFICATION(g_object_ref(notification)) : nullptr}));
    g_dbus_connection_call(bus_, to, path, interface, method, params, reply_type, G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeoutMs, nullptr, done, call);
  }

  // The answer of an asynchronous call, with the call taken back; nullptr when
  // the center is gone. `error` is set when the call failed.
  static GVariant* Finish(GObject* source, GAsyncResult* result, std::unique_ptr<PendingCall>& call, GError** error) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error);
    if (call->alive->dead) {
      if (reply) g_variant_unref(reply);
      g_clear_error(error);
      return nullptr;
    }
    return reply;
  }

  static void Release(PendingCall& call) {
    if (call.notification) g_object_unref(call.notification);
  }

  // True (with the answer dropped) when the service changed since `call`
  // began: its answer is void and asking starts over.
  bool Void(const PendingCall& call, GVariant* reply, GError** error) {
    if (call.generation == generation_) return false;
    if (reply) g_variant_unref(reply);
    g_clear_error(error);
    asking_ = false;
    Pump();
    return true;
  }

  static void OnStarted(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    GVariant* reply = Finish(source, result, call, &error);
    if (call->alive->dead) return;
    NotificationCenter* self = call->center;
    if (self->Void(*call, reply, &error)) return;
    if (!reply) return self->Unavailable(error);
    g_variant_unref(reply);
    self->AskOwner();
  }

  static void OnOwner(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    GVariant* reply = Finish(source, result, call, &error);
    if (call->alive->dead) return;
    NotificationCenter* self = call->center;
    if (self->Void(*call, reply, &error)) return;
    if (!reply && !self->started_) {
      // Nobody serves the name: the bus may start a service that can.
      g_clear_error(&error);
      self->started_ = true;
      self->Call(kBus, kBusPath, kBus, "StartServiceByName", g_variant_new("(su)", kService, 0u), G_VARIANT_TYPE("(u)"),
                 &NotificationCenter::OnStarted);
      return;
    }
    if (!reply) return self->Unavailable(error);
    const char* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    std::string name = owner ? owner : "";
    g_variant_unref(reply);
    self->owner_ = name;
    self->Call(name.c_str(), kPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
               &NotificationCenter::OnCapabilities);
  }

  static void OnCapabilities(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    GVariant* reply = Finish(source, result, call, &error);
    if (call->alive->dead) return;
    NotificationCenter* self = call->center;
    if (self->Void(*call, reply, &error)) return;
    if (reply) {
      const gchar** names = nullptr;
      g_variant_get(reply, "(^a&s)", &names);
      std::vector<std::string> capabilities;
      for (const gchar** n = names; n && *n; ++n) capabilities.emplace_back(*n);
      g_free(names);
      g_variant_unref(reply);
      self->service_ = NotificationServiceFrom(capabilities);
    } else {
      log::Warn(std::string("the notification service did not say what it can do (") + (error ? error->message : "?") +
                "): notification texts are sent escaped");
      g_clear_error(&error);
      self->service_ = kUnknownNotificationService;
    }
    self->asking_ = false;
    self->Pump();
  }

  // No service can be reached: what waits is closed for the page.
  void Unavailable(GError* error) {
    std::string why = error ? error->message : "?";
    g_clear_error(&error);
    asking_ = false;
    Report(Refusal::kNoService, "a notification was not shown: no notification service (" + why + ")");
    for (auto it = held_.begin(); it != held_.end();) {
      if (it->second.stage == Stage::kWaiting) {
        WebKitNotification* notification = it->first;
        it = held_.erase(it);
        ClosedForPage(notification);
      } else {
        ++it;
      }
    }
  }

  void Send(WebKitNotification* notification, Held& held) {
    const char* title = webkit_notification_get_title(notification);
    const char* body = webkit_notification_get_body(notification);
    DesktopNotificationText text =
        ComposeNotificationText(held.origin, title ? title : "", body ? body : "", *service_);
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "Open");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    const char* app_name = g_get_application_name();
    GVariant* params = g_variant_new("(susssasa{sv}i)", app_name ? app_name : "Orvane", 0u, "", text.summary.c_str(),
                                     text.body.c_str(), &actions, &hints, -1);
    held.stage = Stage::kSending;
    Call(owner_.c_str(), kPath, kInterface, "Notify", params, G_VARIANT_TYPE("(u)"), &NotificationCenter::OnNotified,
         notification);
  }

  static void OnNotified(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GError* error = nullptr;
    GVariant* reply = Finish(source, result, call, &error);
    if (!call->alive->dead) call->center->Notified(*call, reply, error);
    if (reply) g_variant_unref(reply);
    g_clear_error(&error);
    Release(*call);
  }

  void Notified(const PendingCall& call, GVariant* reply, GError* error) {
    guint32 id = 0;
    if (reply) g_variant_get(reply, "(u)", &id);
    auto it = held_.find(call.notification);
    if (it == held_.end()) {
      // The page closed it meanwhile: withdraw it from the desktop that just took it.
      if (reply && call.generation == generation_) Withdraw(id);
      return;
    }
    if (!reply || call.generation != generation_) {
      if (!reply)
        Report(Refusal::kNotShown, std::string("a notification was not shown: ") + (error ? error->message : "?"));
      held_.erase(it);
      ClosedForPage(call.notification);
      return;
    }
    const char* title = webkit_notification_get_title(call.notification);
    log::Debug(std::string("notification shown: ") + (title ? title : ""));
    it->second.stage = Stage::kShown;
    it->second.id = id;
  }

  void Withdraw(guint32 id) {
    if (owner_.empty()) return;
    g_dbus_connection_call(bus_, owner_.c_str(), kPath, kInterface, "CloseNotification", g_variant_new("(u)", id),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, nullptr);
  }

  void OnPageClosed(WebKitNotification* notification) {
    auto it = held_.find(notification);
    if (it == held_.end()) return;
    if (it->second.stage == Stage::kShown) Withdraw(it->second.id);
    held_.erase(it);
    g_signal_handlers_disconnect_by_data(notification, this);
    g_object_unref(notification);
  }

  // Lets go of a notification no longer held and tells the page it closed
  // (which lets the engine forget it too). Takes the held reference.
  void ClosedForPage(WebKitNotification* notification) {
    g_signal_handlers_disconnect_by_data(notification, this);
    webkit_notification_close(notification);
    g_object_unref(notification);
  }

  void Refuse(WebKitNotification* notification, Refusal kind, const std::string& why) {
    CloseSoon(notification);
    Report(kind, why);
  }

  // Writes `why` to standard error, or counts it when a line of this kind was
  // written less than kRefusalReportIntervalUs ago.
  void Report(Refusal kind, const std::string& why) {
    Reported& reported = reported_[static_cast<size_t>(kind)];
    ++reported.held_back;
    gint64 now = g_get_monotonic_time();
    if (reported.last_us != 0 && now - reported.last_us < kRefusalReportIntervalUs) return;
    std::string line = why;
    if (reported.held_back > 1) line += " (" + std::to_string(reported.held_back) + " since the last such line)";
    log::Warn(line);
    reported.held_back = 0;
    reported.last_us = now;
  }

  // Another process took the name (or it was given up): what the old service
  // showed is gone with it, and the new one is asked again before the next.
  static void OnOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer data) {
    auto* self = static_cast<NotificationCenter*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    const char* new_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", nullptr, nullptr, &new_owner);
    ++self->generation_;
    self->owner_ = new_owner ? new_owner : "";
    self->service_.reset();
    for (auto it = self->held_.begin(); it != self->held_.end();) {
      if (it->second.stage == Stage::kShown) {
        WebKitNotification* notification = it->first;
        it = self->held_.erase(it);
        self->ClosedForPage(notification);
      } else {
        ++it;
      }
    }
    for (auto& [notification, held] : self->held_) {
      if (held.stage == Stage::kWaiting && !self->asking_) return self->AskService();
    }
  }

  static void OnSignal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* signal,
                       GVariant* parameters, gpointer data) {
    auto* self = static_cast<NotificationCenter*>(data);
    if (self->owner_.empty() || g_strcmp0(sender, self->owner_.c_str()) != 0) return;
    guint32 id = 0;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const char* action = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &action);
      auto it = self->ShownWithId(id);
      if (it == self->held_.end() || g_strcmp0(action, "default") != 0) return;
      webkit_notification_clicked(it->first);
      GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(self->view_));
      if (GTK_IS_WINDOW(top)) gtk_window_present(GTK_WINDOW(top));
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      auto it = self->ShownWithId(id);
      if (it == self->held_.end()) return;
      WebKitNotification* notification = it->first;
      self->held_.erase(it);
      self->ClosedForPage(notification);
    }
  }

  std::map<WebKitNotification*, Held>::iterator ShownWithId(guint32 id) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->second.stage == Stage::kShown && it->second.id == id) return it;
    }
    return held_.end();
  }

  WebKitWebView* view_;
  GDBusConnection* bus_ = nullptr;
  bool connect_failed_ = false;
  guint subscriptions_[3] = {0, 0, 0};
  std::string owner_;                           // the unique bus name of the service asked
  std::optional<NotificationService> service_;  // what owner_ can do, once it answered
  bool asking_ = false;
  bool started_ = false;                      // this round of asking asked the bus to start the service
  unsigned generation_ = 0;                   // changes with the service; answers of an earlier one are void
  std::map<WebKitNotification*, Held> held_;  // one reference each
  Reported reported_[static_cast<size_t>(Refusal::kCount)];
  std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
};

}  // namespace

void ShowDesktopNotifications(WebKitWebView* view) {
  auto* center = handoff::HandOff(std::make_unique<NotificationCenter>(view));
  g_object_set_data_full(G_OBJECT(view), kCenterKey, center, handoff::DeleteHandedOff<NotificationCenter>);
  g_signal_connect(view, "show-notification",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNotification* n, gpointer self) -> gboolean {
                     return static_cast<NotificationCenter*>(self)->Show(n);
                   }),
                   center);
}

}  // namespace orvane::engine::webkit
