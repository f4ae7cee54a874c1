#pragma once
// Which permission requests of a page the user is asked about, which are
// answered from earlier answers, and which are refused outright.
//
// Only pages of the origins the host names (the web application's origin and
// the application's own origin) may ask; requests of every other origin are
// denied without a prompt. The engine does not say which frame of a page made a
// request, so while a document of another origin is (or was) loaded in any
// frame of the page, the request cannot be attributed and is denied as well.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/policy/permission_store.h"

namespace orvane::engine {

// What a permission request asks for, as the engine reports it.
enum class PermissionRequestKind {
  kNotifications,
  kCamera,
  kMicrophone,
  kCameraAndMicrophone,
  kGeolocation,
  kClipboardRead,
  kScreenCapture,
  kDeviceInfo,  // the labels of cameras and microphones (enumerateDevices)
  kPointerLock,
  kMediaKeySystem,     // encrypted media (a content decryption module)
  kWebsiteDataAccess,  // a third-party frame asking for its cookies (Storage Access)
  kMultipleDownloads,  // further downloads the user did not start (engine/policy/download_policy.h)
  kOther,
};

struct PermissionQuestion {
  std::string origin;  // serialized origin of the page's main document; empty when opaque
  PermissionRequestKind kind = PermissionRequestKind::kOther;
  // A document of another origin (or an opaque one) is or was in a frame of the page.
  bool foreign_frames = false;
};

enum class PermissionVerdict { kAllow, kDeny, kAsk };

struct PermissionDecision {
  PermissionVerdict verdict = PermissionVerdict::kDeny;
  std::string reason;  // for the debug log
};

// The remembered kinds a request stands for (camera and microphone: both).
// Empty for kinds that are never asked about.
std::vector<PermissionKind> StoredKinds(PermissionRequestKind kind);

// Decides a request from the origins that may ask and the remembered answers.
PermissionDecision DecidePermission(const PermissionQuestion& question, const std::vector<std::string>& prompt_origins,
                                    const PermissionStore& store);

// The prompt's sentence after the origin: "wants to show notifications", ...
std::string_view PermissionPromptText(PermissionRequestKind kind);

// The answer for a Permissions API query ("granted", "denied", "prompt") of
// `origin` for the permission `name` ("notifications", "geolocation", "camera",
// "microphone", "clipboard-read"); nullopt for names this host does not decide.
std::optional<std::string_view> PermissionQueryState(std::string_view name, const std::string& origin,
                                                     bool foreign_frames,
                                                     const std::vector<std::string>& prompt_origins,
                                                     const PermissionStore& store);

}  // namespace orvane::engine
