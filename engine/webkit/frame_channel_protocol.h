#pragma once
// The messages between the web process extension that serves the page message
// channel (webext/frame_channel_webkit.cpp) and the engine adapter.
//
//   extension -> host   kPageMessageName, parameters kPageMessageType:
//                       (sending document's origin as the engine serialises
//                       it, "null" when opaque; whether its frame is the top
//                       frame; text)
//   host -> extension   the reply to that message: kPageMessageReplyName with one string,
//                       a script evaluated in the sending document if it is
//                       still there
//
// At start-up the host hands the extension kChannelStartType: the bounds of
// engine::MessageLimits (the largest message, the messages of a page and their
// bytes that may wait for an answer), and the name and value of the string
// member every message must carry (engine::MessageKey; empty: none), so longer
// messages, messages beyond the bounds and messages without the key never
// reach the host.

namespace orvane::engine::webkit {

inline constexpr char kPageMessageName[] = "orvane.page-message";
inline constexpr char kPageMessageType[] = "(sbs)";
inline constexpr char kPageMessageReplyName[] = "orvane.page-message-reply";
inline constexpr char kChannelStartType[] = "(tttss)";
// The extension module's file name inside its folder.
inline constexpr char kChannelModuleFile[] = "liborvane-frame-channel.so";

}  // namespace orvane::engine::webkit
