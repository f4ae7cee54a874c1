/*
 * Answers permission requests from three inputs: the origins that may ask, whether foreign frames
 * taint the page, and the remembered answers in PermissionStore. DecidePermission serves real
 * requests and PermissionQueryState serves a page that only inquires; both apply the same origin
 * and frame checks before they look at the store, so a stored "allow" does not help an origin that
 * has left the list. Nothing here writes to the store: a kAsk verdict leaves the prompt and the
 * remembering to the caller.
 */
#include "engine/policy/permission_policy.h"

#include <algorithm>

namespace orvane::engine {
namespace {

// The match is exact on the serialized origin, so another scheme or port is another origin. An
// empty (opaque) origin is refused even if the list holds an empty string.
bool MayAsk(const std::string& origin, const std::vector<std::string>& prompt_origins) {
  return !origin.empty() && std::find(prompt_origins.begin(), prompt_origins.end(), origin) != prompt_origins.end();
}

}  // namespace

// One request can need several answers, and DecidePermission combines them. The switch has no
// default, so a compiler can warn when a new request kind is not handled; the return after it
// covers values outside the enum.
std::vector<PermissionKind> StoredKinds(PermissionRequestKind kind) {
  switch (kind) {
    case PermissionRequestKind::kNotifications:
      return {PermissionKind::kNotifications};
    case PermissionRequestKind::kCamera:
      return {PermissionKind::kCamera};
    case PermissionRequestKind::kMicrophone:
      return {PermissionKind::kMicrophone};
    case PermissionRequestKind::kCameraAndMicrophone:
      return {PermissionKind::kCamera, PermissionKind::kMicrophone};
    case PermissionRequestKind::kGeolocation:
      return {PermissionKind::kGeolocation};
    case PermissionRequestKind::kClipboardRead:
      return {PermissionKind::kClipboardRead};
    case PermissionRequestKind::kScreenCapture:
      return {PermissionKind::kScreenCapture};
    case PermissionRequestKind::kMultipleDownloads:
      return {PermissionKind::kMultipleDownloads};
    case PermissionRequestKind::kDeviceInfo:
    case PermissionRequestKind::kPointerLock:
    case PermissionRequestKind::kMediaKeySystem:
    case PermissionRequestKind::kWebsiteDataAccess:
    case PermissionRequestKind::kOther:
      return {};
  }
  return {};
}

PermissionDecision DecidePermission(const PermissionQuestion& q, const std::vector<std::string>& prompt_origins,
                                    const PermissionStore& store) {
  // The origin and frame checks come before the switch, so they also bind the kinds that are
  // answered without a prompt, such as pointer lock.
  if (!MayAsk(q.origin, prompt_origins)) {
    return {PermissionVerdict::kDeny, "the origin '" + q.origin + "' may not ask for permissions"};
  }
  if (q.foreign_frames) {
    return {PermissionVerdict::kDeny, "a frame of another origin is in the page; the request cannot be attributed"};
  }
  switch (q.kind) {
    case PermissionRequestKind::kPointerLock:
      // Browsers lock the pointer without asking; Escape always releases it.
      return {PermissionVerdict::kAllow, "pointer lock needs no prompt"};
    case PermissionRequestKind::kDeviceInfo: {
      // Device labels go with a granted camera or microphone, as in browsers.
      bool any = store.Find(q.origin, PermissionKind::kCamera) == true ||
                 store.Find(q.origin, PermissionKind::kMicrophone) == true;
      return {any ? PermissionVerdict::kAllow : PermissionVerdict::kDeny,
              any ? "a camera or microphone is allowed" : "no camera or microphone is allowed"};
    }
    case PermissionRequestKind::kMediaKeySystem:
      return {PermissionVerdict::kDeny, "encrypted media is not offered"};
    case PermissionRequestKind::kWebsiteDataAccess:
      return {PermissionVerdict::kDeny, "third-party storage access is not granted"};
    case PermissionRequestKind::kOther:
      return {PermissionVerdict::kDeny, "a request of an unknown kind"};
    // Only kinds with at least one stored kind may get this far. For an empty list the loop below
    // would not run and all_allowed would stay true, so a new kind without stored answers needs
    // its own case above.
    default:
      break;
  }
  bool all_allowed = true;
  for (PermissionKind kind : StoredKinds(q.kind)) {
    std::optional<bool> answer = store.Find(q.origin, kind);
    // One denial settles the request, wherever it stands in the list. For camera and microphone:
    // camera unanswered and microphone denied gives kDeny, camera allowed and microphone
    // unanswered gives kAsk, and only two allowed answers give kAllow. A missing answer is not
    // equal to false, so it does not end the loop.
    if (answer == false) return {PermissionVerdict::kDeny, "denied earlier"};
    if (!answer) all_allowed = false;
  }
  if (all_allowed) return {PermissionVerdict::kAllow, "allowed earlier"};
  return {PermissionVerdict::kAsk, "not asked before"};
}

std::string_view PermissionPromptText(PermissionRequestKind kind) {
  switch (kind) {
    case PermissionRequestKind::kNotifications:
      return "wants to show notifications";
    case PermissionRequestKind::kCamera:
      return "wants to use your camera";
    case PermissionRequestKind::kMicrophone:
      return "wants to use your microphone";
    case PermissionRequestKind::kCameraAndMicrophone:
      return "wants to use your camera and microphone";
    case PermissionRequestKind::kGeolocation:
      return "wants to know your location";
    case PermissionRequestKind::kClipboardRead:
      return "wants to read the clipboard";
    case PermissionRequestKind::kScreenCapture:
      return "wants to share your screen";
    case PermissionRequestKind::kDeviceInfo:
      return "wants to see your cameras and microphones";
    case PermissionRequestKind::kPointerLock:
      return "wants to lock the pointer";
    case PermissionRequestKind::kMediaKeySystem:
      return "wants to play protected content";
    case PermissionRequestKind::kWebsiteDataAccess:
      return "wants to use its cookies in this page";
    case PermissionRequestKind::kMultipleDownloads:
      return "wants to download multiple files";
    case PermissionRequestKind::kOther:
      return "wants a permission";
  }
  return "wants a permission";
}

// The name is checked first, so an undecided name gives nullopt for every origin, not "denied".
// The returned views point to string literals and stay valid after the call.
std::optional<std::string_view> PermissionQueryState(std::string_view name, const std::string& origin,
                                                     bool foreign_frames,
                                                     const std::vector<std::string>& prompt_origins,
                                                     const PermissionStore& store) {
  std::optional<PermissionKind> kind = PermissionKindFromName(name);
  // Neither is a name of the Permissions API.
  if (!kind || *kind == PermissionKind::kScreenCapture || *kind == PermissionKind::kMultipleDownloads) {
    return std::nullopt;
  }
  if (!MayAsk(origin, prompt_origins) || foreign_frames) return "denied";
  std::optional<bool> answer = store.Find(origin, *kind);
  if (!answer) return "prompt";
  return *answer ? "granted" : "denied";
}

}  // namespace orvane::engine
