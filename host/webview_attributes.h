#pragma once
// The record built from a window entry and handed to the creation sequence
// (webview_creation.h) to create a web view.

#include <optional>
#include <string>
#include <vector>

#include "config/appearance.h"
#include "engine/scheme_serving.h"
#include "engine/web_view_creation.h"

namespace orvane::host {

struct WebViewAttributes {
  std::string label;
  std::string url;
  std::optional<std::string> html;  // loaded instead of url when set
  std::optional<std::string> user_agent;
  std::optional<std::string> profile_folder;
  bool visible = true;
  bool focused = true;
  bool transparent = false;
  std::optional<config::Rgba> background_color;
  bool zoom_hotkeys = false;
  bool clipboard_access = false;
  bool developer_tools = false;
  bool back_forward_swipe = false;
  bool private_mode = false;
  bool autoplay_without_gesture = true;
  bool scripts_disabled = false;
  bool general_autofill = true;
  bool browser_accelerator_keys = true;
  bool default_context_menus = true;
  bool custom_schemes_as_https = false;
  std::optional<std::string> additional_engine_arguments;
  std::optional<engine::ProxyEndpoint> proxy;
  engine::MessageKey message_key;
  std::optional<config::Theme> theme;
  // The host takes over file drops (the window entry's dragDropEnabled).
  bool host_drop_target = false;
  // Origins whose permission requests the user is asked about (the web
  // application's and the application's own); all others are denied.
  std::vector<std::string> permission_prompt_origins;
  std::vector<engine::InitScript> initialization_scripts;
  std::vector<engine::CustomScheme> custom_schemes;
  engine::WebViewHandlers handlers;
};

}  // namespace orvane::host
