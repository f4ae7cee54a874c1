#pragma once
// The messages between the web process extension that serves the page message
// channel (webext/frame_channel_webkit.cpp) and the engine adapter.
//
//   extension -> host   kMessageName, parameters kMessageType:
//                       (sending document's origin as the engine serialises
//                       it, "null" when opaque; whether its frame is the top
//                       frame; text)
//   host -> extension   the reply to that message: kReplyName with one string,
//                       a script evaluated in the sending document if it is
//                       still there
//
// At start-up the host hands the extension the largest message it accepts
// (a uint64, engine/request_limits.h), so longer ones are refused before they
// are copied.

namespace orvane::engine::frame_channel {

inline constexpr char kMessageName[] = "orvane.page-message";
inline constexpr char kMessageType[] = "(sbs)";
inline constexpr char kReplyName[] = "orvane.page-message-reply";
// The extension module's file name inside its folder.
inline constexpr char kModuleFile[] = "liborvane-frame-channel.so";

}  // namespace orvane::engine::frame_channel
