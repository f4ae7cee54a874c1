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
// At start-up the host hands the extension kStartType: the bounds of
// engine::MessageLimits (the largest message, the messages of a page and their
// bytes that may wait for an answer), and the name and value of the string
// member every message must carry (engine::MessageKey; empty: none), so longer
// messages, messages beyond the bounds and messages without the key never
// reach the host.

namespace orvane::engine::frame_channel {

inline constexpr char kMessageName[] = "orvane.page-message";
inline constexpr char kMessageType[] = "(sbs)";
inline constexpr char kReplyName[] = "orvane.page-message-reply";
inline constexpr char kStartType[] = "(tttss)";
// The extension module's file name inside its folder.
inline constexpr char kModuleFile[] = "liborvane-frame-channel.so";

}  // namespace orvane::engine::frame_channel
