/*
 * Turns text into a URL record, or edits one part of an existing record, with a state machine that
 * reads one byte at a time. The input is cleaned first; then a single loop hands the current byte
 * to the current state, which writes to the record, fills the shared buffer or picks the next
 * state. The lambdas work on the same position, state, buffer and record by reference. The scheme
 * has to be stored before anything asks whether it is special. With a state override the loop
 * starts in the given state, and several states return as soon as their part is stored.
 */
#include "support/url/url_parser.h"

#include <string>

#include "support/ascii.h"
#include "support/url/percent_encode.h"
#include "support/url/query_encoding.h"
#include "support/utf8.h"

namespace orvane::url {
namespace {

// Lies outside 0 to 255, so no input byte can equal it. The character tests take an int and answer
// false for it.
constexpr int kEof = -1;

bool IsAsciiAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlphanumeric(int c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
char ToLower(int c) { return ascii::ToLower(static_cast<char>(c)); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return ascii::EqualsIgnoringCase(a, b); }

bool IsWindowsDriveLetter(std::string_view s) {
  return s.size() == 2 && IsAsciiAlpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

bool IsNormalizedWindowsDriveLetter(std::string_view s) { return IsWindowsDriveLetter(s) && s[1] == ':'; }

// The letter counts when it is the whole string or a separator follows: "C|" and "C:/x" pass,
// "C:x" does not.
bool StartsWithWindowsDriveLetter(std::string_view s) {
  if (s.size() < 2 || !IsWindowsDriveLetter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool IsSingleDotSegment(std::string_view s) { return s == "." || EqualsIgnoreCase(s, "%2e"); }

bool IsDoubleDotSegment(std::string_view s) {
  return s == ".." || EqualsIgnoreCase(s, ".%2e") || EqualsIgnoreCase(s, "%2e.") || EqualsIgnoreCase(s, "%2e%2e");
}

bool IsC0ControlOrSpace(unsigned char c) { return c <= 0x20; }

// The input as the state machine reads it: well-formed UTF-8, trimmed of
// leading and trailing C0 controls and spaces (unless `trim` is false), with
// every tab and newline removed.
std::string Preprocess(std::string_view input, bool trim) {
  if (trim) {
    while (!input.empty() && IsC0ControlOrSpace(static_cast<unsigned char>(input.front()))) input.remove_prefix(1);
    while (!input.empty() && IsC0ControlOrSpace(static_cast<unsigned char>(input.back()))) input.remove_suffix(1);
  }
  std::string out;
  out.reserve(input.size());
  bool ascii = true;
  for (char c : input) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    out += c;
  }
  // Checked after tabs and newlines are gone, on the bytes the parser will read. Pure ASCII is
  // valid UTF-8, so it skips the check.
  if (!ascii && !utf8::IsValid(out)) out = utf8::Repair(out);
  return out;
}

}  // namespace

// Path helpers over the serialized list form ("/seg1/seg2").
namespace {

// Each segment is stored with its leading slash, so counting slashes counts segments: "" has 0,
// "/C:" has 1, and "/C:/" has 2, the last one empty.
size_t SegmentCount(const std::string& path) {
  size_t n = 0;
  for (char c : path) n += (c == '/');
  return n;
}

// Expects a path that starts with '/'. For "/C:/a" the next slash is at 3, so bytes 1 and 2, "C:",
// are returned. The view points into `path` and must not outlive it.
std::string_view FirstSegment(const std::string& path) {
  if (path.empty()) return {};
  const size_t next = path.find('/', 1);
  return std::string_view(path).substr(1, next == std::string::npos ? std::string::npos : next - 1);
}

}  // namespace

// Each pass reads the byte at `p`, runs one state and then advances. Without an override, the
// states that use `base` unchecked are entered only after it was found non-null. When an error is
// returned, `url` may already hold the parts parsed before it.
Status UrlParser::Run(std::string_view raw_input, const Url* base, Url& url, std::optional<ParseState> state_override,
                      std::string_view encoding) {
  const std::string input = Preprocess(raw_input, !state_override.has_value());
  const long n = static_cast<long>(input.size());
  ParseState state = state_override.value_or(ParseState::kSchemeStart);
  std::string buffer;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  bool utf8_query = encoding.empty() || EqualsIgnoreCase(encoding, "utf-8") || EqualsIgnoreCase(encoding, "utf8");
  long p = 0;

  const auto at = [&](long i) -> int {
    // The cast keeps bytes from 0x80 up positive; as a signed char, 0xFF would read as kEof.
    return (i >= 0 && i < n) ? static_cast<unsigned char>(input[static_cast<size_t>(i)]) : kEof;
  };
  const auto shorten_path = [&]() {
    // A drive letter is the root of a file path, so "/C:" stays whole. Otherwise the last segment
    // goes: "/C:/a" becomes "/C:", and "/a" becomes empty.
    if (url.scheme_ == "file" && SegmentCount(url.path_) == 1 &&
        IsNormalizedWindowsDriveLetter(FirstSegment(url.path_))) {
      return;
    }
    if (!url.path_.empty()) url.path_.erase(url.path_.rfind('/'));
  };
  const auto special = [&]() { return IsSpecialScheme(url.scheme_); };
  // Where the authority's host (and port) ends: at the end of the input, a
  // path, a query or a fragment.
  const auto ends_host = [&](int c) {
    return c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  };
  // The buffer parsed as the URL's host.
  const auto set_host_from_buffer = [&]() -> Status {
    Result<Host> host = ParseHost(buffer, !special());
    if (!host.ok()) return host.error();
    url.host_ = std::move(host->serialized);
    url.host_kind_ = host->kind;
    return Ok();
  };
  // An empty query or fragment begins, read in its own state.
  const auto start_query = [&]() {
    url.query_ = std::string();
    state = ParseState::kQuery;
  };
  const auto start_fragment = [&]() {
    url.fragment_ = std::string();
    state = ParseState::kFragment;
  };
  // Reads the current code point again, in state `next`.
  const auto reconsume = [&](ParseState next) {
    state = next;
    // The loop's own increment cancels this step, so the next state sees the same byte, or the end
    // of input once more.
    --p;
  };
  // "//" leads to the authority, past both slashes; anything else is read
  // again in state `otherwise`.
  const auto authority_slashes_or = [&](int c, ParseState otherwise) {
    if (c == '/' && at(p + 1) == '/') {
      state = ParseState::kSpecialAuthorityIgnoreSlashes;
      ++p;
    } else {
      reconsume(otherwise);
    }
  };
  // A relative reference takes the base's host, with its credentials and port
  // unless the URL is a file URL (which has neither).
  const auto copy_base_host = [&]() {
    url.host_ = base->host_;
    url.host_kind_ = base->host_kind_;
  };
  const auto copy_base_authority = [&]() {
    url.username_ = base->username_;
    url.password_ = base->password_;
    copy_base_host();
    url.port_ = base->port_;
  };
  // A reference with no path of its own: the URL takes the base's path and
  // query, and `c` says what follows them: a new query, a fragment, or (any
  // other code point) a relative path that replaces what `trim_path` drops.
  const auto continue_from_base_path = [&](int c, const auto& trim_path) {
    // The query is copied before `c` is examined: an empty reference and "#x" keep it, while "?x"
    // replaces it. With base path "/a/b" and reference "c", trimming leaves "/a" and the path
    // state then adds "/c".
    url.path_ = base->path_;
    url.opaque_path_ = base->opaque_path_;
    url.query_ = base->query_;
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c != kEof) {
      url.query_.reset();
      trim_path();
      reconsume(ParseState::kPath);
    }
  };

  while (true) {
    const int c = at(p);
    switch (state) {
      case ParseState::kSchemeStart:
        if (IsAsciiAlpha(c)) {
          buffer += ToLower(c);
          state = ParseState::kScheme;
        } else if (!state_override) {
          reconsume(ParseState::kNoScheme);
        } else {
          return Error("invalid scheme");
        }
        break;

      case ParseState::kScheme:
        if (IsAsciiAlphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer += ToLower(c);
        } else if (c == ':') {
          if (state_override) {
            const bool buffer_special = IsSpecialScheme(buffer);
            // A setter cannot switch between special and non-special schemes, give "file" to a URL
            // with credentials or a port, or take "file" from one whose host is empty. In these
            // cases the URL stays as it was and the call succeeds.
            if (special() != buffer_special) return Ok();
            if ((url.has_credentials() || url.port_) && buffer == "file") return Ok();
            if (url.scheme_ == "file" && url.host_ && url.host_->empty()) return Ok();
          }
          url.scheme_ = buffer;
          if (state_override) {
            // A port that was explicit under the old scheme may be the new one's default: changing
            // "http" with port 443 to "https" drops the port.
            if (url.port_ && url.port_ == DefaultPort(url.scheme_)) url.port_.reset();
            return Ok();
          }
          buffer.clear();
          if (url.scheme_ == "file") {
            state = ParseState::kFile;
          } else if (special() && base != nullptr && base->scheme_ == url.scheme_) {
            state = ParseState::kSpecialRelativeOrAuthority;
          } else if (special()) {
            state = ParseState::kSpecialAuthoritySlashes;
          } else if (at(p + 1) == '/') {
            state = ParseState::kPathOrAuthority;
            // Skips the first slash. The path state writes a slash before each segment itself, so
            // "foo:/bar" still gives "/bar".
            ++p;
          } else {
            url.opaque_path_ = true;
            url.path_.clear();
            state = ParseState::kOpaquePath;
          }
        } else if (!state_override) {
          // What looked like a scheme was the start of a relative reference such as "foo/bar".
          // Setting the position to -1 lets the loop's increment restart at byte 0, and the buffer
          // must be empty for that second reading.
          buffer.clear();
          state = ParseState::kNoScheme;
          p = -1;
        } else {
          return Error("invalid scheme");
        }
        break;

      case ParseState::kNoScheme:
        if (base == nullptr || (base->opaque_path_ && c != '#')) {
          return Error("relative URL without a base");
        } else if (base->opaque_path_ && c == '#') {
          url.scheme_ = base->scheme_;
          continue_from_base_path(c, [] {});  // `c` is '#': only a fragment follows
        } else if (base->scheme_ != "file") {
          reconsume(ParseState::kRelative);
        } else {
          reconsume(ParseState::kFile);
        }
        break;

      case ParseState::kSpecialRelativeOrAuthority:
        authority_slashes_or(c, ParseState::kRelative);
        break;

      case ParseState::kPathOrAuthority:
        if (c == '/') {
          state = ParseState::kAuthority;
        } else {
          reconsume(ParseState::kPath);
        }
        break;

      case ParseState::kRelative:
        // Stored first, since special() and shorten_path() both read url.scheme_.
        url.scheme_ = base->scheme_;
        if (c == '/' || (special() && c == '\\')) {
          state = ParseState::kRelativeSlash;
        } else {
          copy_base_authority();
          continue_from_base_path(c, shorten_path);
        }
        break;

      case ParseState::kRelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state = ParseState::kSpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state = ParseState::kAuthority;
        } else {
          copy_base_authority();
          reconsume(ParseState::kPath);
        }
        break;

      case ParseState::kSpecialAuthoritySlashes:
        authority_slashes_or(c, ParseState::kSpecialAuthorityIgnoreSlashes);
        break;

      case ParseState::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          reconsume(ParseState::kAuthority);
        }
        break;

      case ParseState::kAuthority:
        if (c == '@') {
          // The earlier '@' was part of the credentials, so it is put back in encoded form:
          // "a@b@h" gives the username "a%40b" and the host "h".
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char ch : buffer) {
            if (ch == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            const std::string_view one(&ch, 1);
            AppendPercentEncoded(password_token_seen ? url.password_ : url.username_, one, EncodeSet::kUserinfo);
          }
          buffer.clear();
        } else if (ends_host(c)) {
          if (at_sign_seen && buffer.empty()) return Error("missing host");
          p -= static_cast<long>(buffer.size()) + 1;
          buffer.clear();
          state = ParseState::kHost;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case ParseState::kHost:
      case ParseState::kHostname:
        if (state_override && url.scheme_ == "file") {
          --p;
          state = ParseState::kFileHost;
        } else if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return Error("missing host");
          if (state_override == ParseState::kHostname) return Error("unexpected port");
          ORVANE_RETURN_IF_ERROR(set_host_from_buffer());
          buffer.clear();
          state = ParseState::kPort;
        } else if (ends_host(c)) {
          --p;
          if (special() && buffer.empty()) return Error("missing host");
          // A setter may empty the host of a non-special URL, but not while credentials or a port
          // depend on it.
          if (state_override && buffer.empty() && (url.has_credentials() || url.port_)) {
            return Error("missing host");
          }
          if (buffer.empty()) {
            url.host_ = std::string();
            url.host_kind_ = HostKind::kEmpty;
          } else {
            ORVANE_RETURN_IF_ERROR(set_host_from_buffer());
          }
          buffer.clear();
          state = ParseState::kPathStart;
          if (state_override) return Ok();
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;

      case ParseState::kPort:
        if (IsAsciiDigit(c)) {
          buffer += static_cast<char>(c);
        } else if (ends_host(c) || state_override) {
          if (!buffer.empty()) {
            unsigned long port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<unsigned long>(d - '0');
              // Checking after each digit keeps the value at 655359 or less, so a long run of
              // digits cannot overflow it.
              if (port > 65535) return Error("port out of range");
            }
            const auto default_port = DefaultPort(url.scheme_);
            if (default_port && *default_port == port) {
              url.port_.reset();
            } else {
              url.port_ = static_cast<uint16_t>(port);
            }
            buffer.clear();
            if (state_override) return Ok();
          }
          if (state_override) return Error("invalid port");
          reconsume(ParseState::kPathStart);
        } else {
          return Error("invalid port");
        }
        break;

      case ParseState::kFile:
        url.scheme_ = "file";
        url.host_ = std::string();
        url.host_kind_ = HostKind::kEmpty;
        if (c == '/' || c == '\\') {
          state = ParseState::kFileSlash;
        } else if (base != nullptr && base->scheme_ == "file") {
          copy_base_host();
          continue_from_base_path(c, [&]() {
            // `p` still points at `c`, because trimming runs before the byte is reconsumed. A
            // reference such as "C|/x" names its own drive, so the whole base path is dropped
            // instead of one segment.
            if (!StartsWithWindowsDriveLetter(std::string_view(input).substr(static_cast<size_t>(p)))) {
              shorten_path();
            } else {
              url.path_.clear();
            }
          });
        } else {
          reconsume(ParseState::kPath);
        }
        break;

      case ParseState::kFileSlash:
        if (c == '/' || c == '\\') {
          state = ParseState::kFileHost;
        } else {
          if (base != nullptr && base->scheme_ == "file") {
            copy_base_host();
            // "/x" against a base path of "/C:/a" stays on that drive and gives "/C:/x". At the
            // end of input `p` equals the length, for which substr returns an empty view.
            if (!StartsWithWindowsDriveLetter(std::string_view(input).substr(static_cast<size_t>(p))) &&
                !base->opaque_path_ && SegmentCount(base->path_) >= 1 &&
                IsNormalizedWindowsDriveLetter(FirstSegment(base->path_))) {
              url.path_ += '/';
              url.path_ += FirstSegment(base->path_);
            }
          }
          reconsume(ParseState::kPath);
        }
        break;

      case ParseState::kFileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (!state_override && IsWindowsDriveLetter(buffer)) {
            // The buffer is kept and becomes the first path segment.
            state = ParseState::kPath;
          } else if (buffer.empty()) {
            url.host_ = std::string();
            url.host_kind_ = HostKind::kEmpty;
            if (state_override) return Ok();
            state = ParseState::kPathStart;
          } else {
            Result<Host> host = ParseHost(buffer, !special());
            if (!host.ok()) return host.error();
            // For a file URL "localhost" is stored as the empty host, so the parsed name is
            // examined before it is written; set_host_from_buffer() would store it at once.
            if (host->serialized == "localhost") {
              url.host_ = std::string();
              url.host_kind_ = HostKind::kEmpty;
            } else {
              url.host_ = std::move(host->serialized);
              url.host_kind_ = host->kind;
            }
            if (state_override) return Ok();
            buffer.clear();
            state = ParseState::kPathStart;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case ParseState::kPathStart:
        if (special()) {
          state = ParseState::kPath;
          if (c != '/' && c != '\\') --p;
        } else if (!state_override && c == '?') {
          start_query();
        } else if (!state_override && c == '#') {
          start_fragment();
        } else if (c != kEof) {
          state = ParseState::kPath;
          if (c != '/') --p;
        } else if (state_override && !url.host_) {
          url.path_ += '/';
        }
        break;

      case ParseState::kPath: {
        const bool slash = c == '/' || (special() && c == '\\');
        if (c == kEof || slash || (!state_override && (c == '?' || c == '#'))) {
          // For "/a/b/../c" the path "/a/b" is shortened to "/a", then "/c" is added. A dot
          // segment that ends the path leaves a trailing slash, so "/a/b/.." and "/a/." both give
          // "/a/".
          if (IsDoubleDotSegment(buffer)) {
            shorten_path();
            if (!slash) url.path_ += '/';
          } else if (IsSingleDotSegment(buffer) && !slash) {
            url.path_ += '/';
          } else if (!IsSingleDotSegment(buffer)) {
            // A drive letter counts only as the first segment. It is stored with a colon because
            // shorten_path() recognises that form alone.
            if (url.scheme_ == "file" && url.path_.empty() && IsWindowsDriveLetter(buffer)) buffer[1] = ':';
            url.path_ += '/';
            url.path_ += buffer;
          }
          buffer.clear();
          if (c == '?') {
            start_query();
          }
          if (c == '#') {
            start_fragment();
          }
        } else {
          const char ch = static_cast<char>(c);
          AppendPercentEncoded(buffer, std::string_view(&ch, 1), EncodeSet::kPath);
        }
        break;
      }

      case ParseState::kOpaquePath:
        if (c == '?') {
          start_query();
        } else if (c == '#') {
          start_fragment();
        } else if (c == ' ') {
          // "foo:a ?q" gives the path "a%20". A bare space there would end the URL if the query
          // were later removed, and parsing the result again would trim it.
          const int next = at(p + 1);
          url.path_ += (next == '?' || next == '#') ? "%20" : " ";
        } else if (c != kEof) {
          const char ch = static_cast<char>(c);
          AppendPercentEncoded(url.path_, std::string_view(&ch, 1), EncodeSet::kC0Control);
        }
        break;

      case ParseState::kQuery:
        // The caller's encoding applies to special schemes other than ws and wss; the rest use
        // UTF-8.
        if (!utf8_query && (!special() || url.scheme_ == "ws" || url.scheme_ == "wss")) utf8_query = true;
        if ((!state_override && c == '#') || c == kEof) {
          const EncodeSet set = special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery;
          // With an override the query may be absent. One that is present is appended to, not
          // replaced.
          if (!url.query_) url.query_ = std::string();
          if (utf8_query) {
            AppendPercentEncoded(*url.query_, buffer, set);
          } else {
            Status encoded = AppendEncodedQuery(*url.query_, buffer, encoding, set);
            if (!encoded.ok()) return encoded;
          }
          buffer.clear();
          if (c == '#') {
            start_fragment();
          }
        } else if (c != kEof) {
          buffer += static_cast<char>(c);
        }
        break;

      case ParseState::kFragment:
        if (c != kEof) {
          const char ch = static_cast<char>(c);
          if (!url.fragment_) url.fragment_ = std::string();
          AppendPercentEncoded(*url.fragment_, std::string_view(&ch, 1), EncodeSet::kFragment);
        }
        break;
    }
    // A state that stepped back at the end of input leaves `p` at n - 1, so the loop runs again
    // and the next state also sees the end. The loop stops once a state has accepted it.
    if (p >= n) break;
    ++p;
  }
  return Ok();
}

}  // namespace orvane::url
