#include "host/window_host.h"

#include "config/deployment.h"
#include "host/assets.h"
#include "host/builtin_events.h"
#include "platform/folders.h"
#include "platform/ui_language.h"

namespace orvane::host {

WindowHost::WindowHost(WindowHostParts parts, EngineInterfaces engine) : parts_(std::move(parts)), engine_(engine) {
  parts_.webviews->Attach(this);
  engine_.control.SetWindowEventHook([this](const engine::WindowEvent& event) { return OnWindowEvent(event); });
}

WindowHost::~WindowHost() {
  engine_.control.SetWindowEventHook(nullptr);
  parts_.webviews->Attach(nullptr);
}

Status WindowHost::CreateConfiguredWindows() {
  for (const config::WindowEntry& entry : parts_.windows) {
    if (!entry.create) continue;
    ORVANE_ASSIGN_OR_RETURN(CreatedWindow created, CreateWindowFor(entry));
    // The window and its one web view share the entry's label.
    RecordCreated(entry.label, created);
  }
  return Ok();
}

void WindowHost::RecordCreated(const std::string& label, const CreatedWindow& created) {
  webviews_[label] = CreatedWebview{label, created.view};
  window_labels_[created.window] = label;
  windows_[label] = created.window;
  {
    std::lock_guard lock(labels_mutex_);
    live_labels_.insert(label);
  }
  const nlohmann::json payload = {{"label", label}};
  (void)parts_.events->Emit(bridge::builtin_event::kWindowCreated, payload);
  (void)parts_.events->Emit(bridge::builtin_event::kWebviewCreated, payload);
}

bool WindowHost::OnWindowEvent(const engine::WindowEvent& event) {
  if (event.kind == engine::WindowEvent::Kind::kViewDestroyed) {
    OnViewDestroyed(event.view);
    return false;
  }
  auto window = window_labels_.find(event.window);
  std::optional<PageEvent> page_event = PageEventFor(event);
  if (window == window_labels_.end() || !page_event) return false;
  const std::string label = window->second;
  bridge::EventSystem& events = *parts_.events;
  // A page that listens for the close request of this window decides itself
  // whether it closes; without one the window closes once the event is out.
  bool page_decides =
      event.kind == engine::WindowEvent::Kind::kCloseRequested &&
      events.HasPageListener(bridge::builtin_event::kCloseRequested, bridge::EventTarget::Window(label));
  (void)events.EmitToWindow(label, page_event->name, page_event->payload);
  if (event.kind == engine::WindowEvent::Kind::kDestroyed) {
    window_labels_.erase(window);
    windows_.erase(label);
    parts_.resources->ForgetWindow(label);
  }
  return page_decides;
}

void WindowHost::OnViewDestroyed(engine::ViewId view) {
  for (const auto& [label, created] : webviews_) {
    if (created.view != view) continue;
    std::string gone = label;  // ForgetWebview erases the entry `label` refers to
    ForgetWebview(gone);
    parts_.resources->ForgetWebview(gone);
    parts_.events->ForgetWebview(gone);
    parts_.parked->DropFor(gone);
    return;
  }
}

Result<CreatedWindow> WindowHost::CreateWindowFor(const config::WindowEntry& entry) {
  WebViewAttributes attributes = AttributesFor(entry, parts_.identifier, platform::LocalAppDataDir());
  if (entry.proxy_url) {
    ORVANE_ASSIGN_OR_RETURN(engine::ProxyEndpoint proxy, ParseProxyUrl(*entry.proxy_url));
    attributes.proxy = proxy;
  }

  std::string origin = engine_.schemes.SchemeOrigin(kAssetScheme, attributes.custom_schemes_as_https);
  attributes.custom_schemes.push_back(engine::CustomScheme{
      kAssetScheme,
      [origin](const engine::SchemeRequest& request, const engine::SchemeBodyReader&,
               const engine::SchemeResponder& respond) { respond(host::ServeLocalRequest(request.uri, origin)); }});
  for (const engine::CustomScheme& scheme : schemes_) attributes.custom_schemes.push_back(scheme);
  // The engine's permission prompt asks the user only for the web application
  // and the application's own pages.
  attributes.permission_prompt_origins = {std::string("https://") + config::deployment::kWebAppHost, origin};

  if (scripts_) {
    ORVANE_ASSIGN_OR_RETURN(attributes.initialization_scripts,
                            scripts_(ScriptRequest{entry.label, entry.label, attributes.custom_schemes_as_https}));
  }

  // No plugin of this program refuses a navigation; what a page may do is decided
  // per origin when it calls a command.
  attributes.handlers.navigation = [](const std::string&) { return true; };
  std::string label = entry.label;
  // A new document has none of the old one's listeners and will never fetch
  // the data parked for the old one. The old document's listeners are set
  // aside (no deliveries, no say in a close request) until it comes back from
  // the engine's back/forward cache and asks for them; the parked data is
  // dropped, so unfetched bodies do not pile up.
  attributes.handlers.page_load = [events = parts_.events, parked = parts_.parked, label](engine::PageLoadEvent event,
                                                                                          const std::string&) {
    if (event != engine::PageLoadEvent::kStarted) return;
    events->SetAsideWebview(label);
    parked->DropFor(label);
  };
  attributes.message_key = message_key_;
  attributes.handlers.command_message = [this, label](const std::string& message, const engine::MessageSource& source,
                                                      engine::MessageReply reply) {
    if (command_message_) command_message_(label, message, source, std::move(reply));
  };

  return CreateWindowWithWebView(engine_, store_, entry, parts_.icon, attributes, platform::UserUiLanguage());
}

std::optional<bridge::WebviewInfo> WindowHost::FindWebview(std::string_view label) const {
  auto it = webviews_.find(label);
  if (it == webviews_.end() || !engine_.control.HasView(it->second.view)) return std::nullopt;
  return bridge::WebviewInfo{it->first, it->second.window_label};
}

bool WindowHost::EvaluateScript(const std::string& label, std::string script) {
  if (!parts_.loop->OnMainThread()) {
    bool post = false;
    {
      std::lock_guard lock(labels_mutex_);
      if (!live_labels_.contains(label)) return false;
      pending_.emplace_back(label, std::move(script));
      post = !drain_posted_;
      drain_posted_ = true;
    }
    // One posted drain takes every script queued until it runs: a channel that
    // streams thousands of messages wakes the main loop once per batch, not
    // once per message. The drain runs on the main thread, where the host is
    // destroyed, so checking the relay's attachment there is enough.
    if (post) {
      std::weak_ptr<bridge::WebviewRelay> relay = parts_.webviews;
      parts_.loop->Post([this, relay] {
        if (auto r = relay.lock(); r && r->IsAttachedTo(this)) DrainPendingScripts();
      });
    }
    return true;
  }
  auto it = webviews_.find(label);
  if (it == webviews_.end() || !engine_.control.HasView(it->second.view)) return false;
  (void)engine_.creation.EvaluateScript(it->second.view, script);  // a script that throws is the page's concern
  return true;
}

void WindowHost::DrainPendingScripts() {
  std::vector<std::pair<std::string, std::string>> pending;
  {
    std::lock_guard lock(labels_mutex_);
    pending.swap(pending_);
    drain_posted_ = false;
  }
  // Consecutive scripts for one web view are evaluated together, in order; each
  // is guarded so that one that throws does not stop the ones after it.
  for (std::size_t i = 0; i < pending.size();) {
    std::size_t end = i + 1;
    while (end < pending.size() && pending[end].first == pending[i].first) ++end;
    std::string batch;
    if (end == i + 1) {
      batch = std::move(pending[i].second);
    } else {
      for (std::size_t k = i; k < end; ++k) {
        batch += "try {\n" + pending[k].second + "\n} catch (e) { console.error(e) }\n";
      }
    }
    (void)EvaluateScript(pending[i].first, std::move(batch));
    i = end;
  }
}

void WindowHost::ForgetWebview(const std::string& label) {
  webviews_.erase(label);
  std::lock_guard lock(labels_mutex_);
  live_labels_.erase(label);
}

// ---- Lookups for the window and webview command families. ----

std::optional<engine::WindowId> WindowHost::FindWindow(std::string_view label) const {
  auto it = windows_.find(label);
  if (it == windows_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> WindowHost::WindowLabels() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

std::optional<std::pair<bridge::WebviewInfo, engine::ViewId>> WindowHost::FindView(std::string_view label) const {
  auto it = webviews_.find(label);
  if (it == webviews_.end() || !engine_.control.HasView(it->second.view)) return std::nullopt;
  return std::pair{bridge::WebviewInfo{it->first, it->second.window_label}, it->second.view};
}

std::vector<bridge::WebviewInfo> WindowHost::Webviews() const {
  std::vector<bridge::WebviewInfo> out;
  for (const auto& [label, created] : webviews_) {
    if (engine_.control.HasView(created.view)) out.push_back(bridge::WebviewInfo{label, created.window_label});
  }
  return out;
}

Status WindowHost::SetThemeOfEveryWindow(std::optional<config::Theme> theme) {
  for (const auto& [label, window] : windows_) {
    if (theme) {
      engine_.control.SetWindowTheme(window, *theme);
    } else {
      ORVANE_RETURN_IF_ERROR(engine_.control.ClearWindowTheme(window));
    }
  }
  return Ok();
}

}  // namespace orvane::host
