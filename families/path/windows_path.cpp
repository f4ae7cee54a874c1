/*
 * Splits Windows paths into prefix, root and components and builds new path texts from them. Parse
 * does the splitting, and Dirname, Extname and Basename read their answers off the last components
 * it records. For normalization, Assemble sorts the components into an Assembled and
 * RenderNormalized resolves ".." and writes the text, which Join, Normalize and Resolve pass on to
 * SimplifyVerbatim. Nothing is kept between calls, but the components are views, so the parsed
 * text has to stay alive and unchanged while they are in use.
 */
#include "families/path/windows_path.h"

#include <array>

namespace orvane::families::windows_path {
namespace {

constexpr std::string_view kNoParent = "path does not have a parent";
constexpr std::string_view kNoExtension = "path does not have an extension";
constexpr std::string_view kNoBasename = "path does not have a basename";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool EndsWithSeparator(std::string_view text) { return !text.empty() && IsSeparator(text.back()); }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text up to the first separator, and what follows that separator.
std::pair<std::string_view, std::string_view> NextComponent(std::string_view text, bool verbatim) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' || (!verbatim && text[i] == '/')) return {text.substr(0, i), text.substr(i + 1)};
  }
  // Without a separator the whole text is the component and the rest is empty, which ParsePrefix
  // then sees as a missing share.
  return {text, std::string_view()};
}

struct PrefixMatch {
  PrefixKind kind;
  std::size_t length;
};

// The special forms are tested before the plain share, which would otherwise match them: «\\?\C:»
// would read as server "?" and share "C:". The length is in bytes and tells Parse where the root
// or body begins.
std::optional<PrefixMatch> ParsePrefix(std::string_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // A verbatim prefix is only ever written with backslashes.
    if (path.substr(0, 4) == "\\\\?\\") {
      std::string_view rest = path.substr(4);
      if (rest.substr(0, 4) == "UNC\\") {
        auto [server, after_server] = NextComponent(rest.substr(4), true);
        auto [share, unused] = NextComponent(after_server, true);
        // The 8 bytes are «\\?\UNC\»; with "server" and "share" the length is 8 + 6 + 1 + 5 = 20.
        // An empty share leaves its separator out, so that Parse takes it as the root.
        std::size_t length = 8 + server.size() + (share.empty() ? 0 : 1 + share.size());
        return PrefixMatch{PrefixKind::kVerbatimUnc, length};
      }
      // Only an exact drive («\\?\C:» alone or followed by "\") is a verbatim disk.
      if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':' && (rest.size() == 2 || rest[2] == '\\')) {
        return PrefixMatch{PrefixKind::kVerbatimDisk, 6};
      }
      auto [name, unused] = NextComponent(rest, true);
      return PrefixMatch{PrefixKind::kVerbatim, 4 + name.size()};
    }
    if (path.size() >= 4 && path[2] == '.' && IsSeparator(path[3])) {
      auto [name, unused] = NextComponent(path.substr(4), false);
      return PrefixMatch{PrefixKind::kDevice, 4 + name.size()};
    }
    auto [server, after_server] = NextComponent(path.substr(2), false);
    if (server.empty()) return std::nullopt;
    auto [share, unused] = NextComponent(after_server, false);
    // A server without a share is no prefix. Parse then reads the first separator as a plain root
    // and skips the empty piece after it, so «\\server» normalizes to «\server».
    if (share.empty()) return std::nullopt;
    return PrefixMatch{PrefixKind::kUnc, 2 + server.size() + 1 + share.size()};
  }
  if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return PrefixMatch{PrefixKind::kDisk, 2};
  return std::nullopt;
}

bool IsVerbatim(PrefixKind kind) {
  return kind == PrefixKind::kVerbatim || kind == PrefixKind::kVerbatimUnc || kind == PrefixKind::kVerbatimDisk;
}

// Length of `text` in UTF-16 code units; stray bytes count one each.
std::size_t Utf16Length(std::string_view text) {
  std::size_t units = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    // A lead byte from 0xF0 up starts a four-byte sequence, a character outside the basic plane
    // that takes a surrogate pair in UTF-16.
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

bool IsReservedDeviceName(std::string_view component) {
  // Windows reads the name up to the first dot, trailing spaces ignored, as the
  // device it names: «con.txt» and «CON .tar.gz» are the console.
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  // The reserved names have three or four characters, so "COM10" is an ordinary name, while
  // "com1.log" has the stem "com1" and is reserved.
  if (stem.size() != 3 && stem.size() != 4) return false;
  std::string upper(stem);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static constexpr std::array<std::string_view, 4> kPlain = {"AUX", "NUL", "PRN", "CON"};
  for (std::string_view name : kPlain) {
    if (upper == name) return true;
  }
  if (upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
      upper[3] <= '9') {
    return true;
  }
  return false;
}

// Whether `component` names the same file written without the verbatim prefix.
bool SurvivesWithoutVerbatim(std::string_view component) {
  if (component.empty() || Utf16Length(component) > 255) return false;
  // Read as unsigned, since UTF-8 bytes from 0x80 up could be negative as plain char and would
  // then fail the control character test.
  for (unsigned char c : component) {
    if (c < 0x20) return false;
    switch (c) {
      case '<':
      case '>':
      case ':':
      case '"':
      case '/':
      case '\\':
      case '|':
      case '?':
      case '*':
        return false;
      default:
        break;
    }
  }
  // Windows strips trailing dots and spaces from ordinary paths, so without the verbatim prefix
  // such a name would lead to another file.
  if (component.back() == '.' || component.back() == ' ') return false;
  return !IsReservedDeviceName(component);
}

std::string_view ComponentText(const Component& c) {
  switch (c.kind) {
    // The written text of a root may be "/" or empty when implied, so a root is spelled out here
    // instead of copied.
    case ComponentKind::kRoot:
      return "\\";
    case ComponentKind::kCurrent:
      return ".";
    case ComponentKind::kParent:
      return "..";
    default:
      return c.text;
  }
}

// Push onto a verbatim path: Windows passes verbatim paths through untouched,
// so "." and ".." of the pushed path are resolved here.
std::string PushOntoVerbatim(const ParsedPath& base, std::string_view path) {
  std::vector<Component> kept = base.components;
  const ParsedPath added = Parse(path);
  for (const Component& c : added.components) {
    switch (c.kind) {
      case ComponentKind::kRoot:
        // Push calls this with a verbatim base, so the first component is its prefix. A rooted
        // path drops everything after it.
        kept.resize(1);  // the prefix
        kept.push_back(c);
        break;
      case ComponentKind::kCurrent:
        break;
      case ComponentKind::kParent:
        // Stops at the root or prefix, and also at a "." or ".." that the base itself holds.
        // «..\b» onto «\\?\C:\a» removes "a" and gives «\\?\C:\b».
        if (!kept.empty() && kept.back().kind == ComponentKind::kNormal) kept.pop_back();
        break;
      default:
        kept.push_back(c);
        break;
    }
  }
  std::string out;
  bool need_separator = false;
  for (const Component& c : kept) {
    // The root writes its own "\", so no separator goes before it or after it. A prefix without a
    // root still gets one before the first name: «\\?\C:» and "x" give «\\?\C:\x».
    if (need_separator && c.kind != ComponentKind::kRoot) out += '\\';
    out += ComponentText(c);
    if (c.kind == ComponentKind::kRoot) {
      need_separator = false;
    } else if (c.kind == ComponentKind::kPrefix) {
      need_separator = *base.prefix != PrefixKind::kDisk && !c.text.empty();
    } else {
      need_separator = true;
    }
  }
  return out;
}

// A path as prefix, root and body, the body still holding "." and "..".
struct Assembled {
  // Points into the parsed text, as do the views in `body`, so the struct may outlive the
  // ParsedPath but not that text.
  std::string_view prefix;  // as written
  std::optional<PrefixKind> kind;
  bool root = false;
  bool verbatim = false;
  std::vector<Component> body;
};

Assembled Assemble(const ParsedPath& parsed) {
  Assembled out;
  out.kind = parsed.prefix;
  out.verbatim = parsed.verbatim;
  for (const Component& c : parsed.components) {
    if (c.kind == ComponentKind::kPrefix) {
      out.prefix = c.text;
    } else if (c.kind == ComponentKind::kRoot) {
      // An implied root counts like a written one, which is why «\\server\share» normalizes to
      // «\\server\share\».
      out.root = true;
    } else {
      out.body.push_back(c);
    }
  }
  return out;
}

// Lexical normalization of an assembled path (see NormalizeLexically).
std::string RenderNormalized(const Assembled& path) {
  std::vector<std::string_view> names;
  for (const Component& c : path.body) {
    if (c.kind == ComponentKind::kParent) {
      // With no name left the ".." vanishes, even in a relative path: «a\..\..\b» becomes "b".
      if (!names.empty()) names.pop_back();
    } else if (c.kind == ComponentKind::kNormal) {
      names.push_back(c.text);
    }
  }
  std::string out(path.prefix);
  if (path.root) out += '\\';
  // A name right after a bare drive («C:a») stays relative to that drive.
  bool bare_drive = path.kind == PrefixKind::kDisk && !path.root;
  for (std::string_view name : names) {
    // The flag holds for the first name alone, so «C:a/b» gives «C:a» and then «C:a\b».
    if (!out.empty() && !EndsWithSeparator(out) && !bare_drive) out += '\\';
    out += name;
    bare_drive = false;
  }
  return out;
}

}  // namespace

bool ParsedPath::HasRoot() const { return physical_root || (prefix && *prefix != PrefixKind::kDisk); }

// Finds the prefix, then a root or a leading ".", then the body. Each component's `end` lets
// Dirname cut the original text: in «C:\a\.\b» the prefix ends at 2, the root at 3, "a" at 4 and
// "b" at 8, with no entry for the ".".
ParsedPath Parse(std::string_view path) {
  ParsedPath parsed;
  std::size_t pos = 0;
  if (auto match = ParsePrefix(path)) {
    parsed.prefix = match->kind;
    parsed.prefix_length = match->length;
    parsed.verbatim = IsVerbatim(match->kind);
    parsed.components.push_back({ComponentKind::kPrefix, path.substr(0, match->length), match->length});
    pos = match->length;
  }
  const bool verbatim = parsed.verbatim;
  auto is_separator = [verbatim](char c) { return c == '\\' || (!verbatim && c == '/'); };

  if (pos < path.size() && is_separator(path[pos])) {
    parsed.physical_root = true;
    parsed.components.push_back({ComponentKind::kRoot, path.substr(pos, 1), pos + 1});
    ++pos;
  } else if (parsed.prefix) {
    // UNC and device paths are rooted at their share or device; a verbatim
    // path is taken as written, and a drive without a separator is relative.
    if (*parsed.prefix != PrefixKind::kDisk && !verbatim) {
      // The implied root has no text and ends where the prefix does, so cutting the path there
      // loses nothing.
      parsed.components.push_back({ComponentKind::kRoot, std::string_view(), pos});
    }
  } else if (!path.empty() && path[0] == '.' && (path.size() == 1 || is_separator(path[1]))) {
    parsed.components.push_back({ComponentKind::kCurrent, path.substr(0, 1), 1});
    pos = 1;
  }

  while (pos < path.size()) {
    std::size_t end = pos;
    while (end < path.size() && !is_separator(path[end])) ++end;
    std::string_view piece = path.substr(pos, end - pos);
    if (piece == "..") {
      parsed.components.push_back({ComponentKind::kParent, piece, end});
    } else if (piece == ".") {
      // Kept in a verbatim path, where Windows gives "." no special meaning. Empty pieces from
      // doubled or trailing separators are skipped in both kinds of path.
      if (verbatim) parsed.components.push_back({ComponentKind::kCurrent, piece, end});
    } else if (!piece.empty()) {
      parsed.components.push_back({ComponentKind::kNormal, piece, end});
    }
    // Steps over the separator; after the last piece this is one past the size, which ends the
    // loop.
    pos = end + 1;
  }
  return parsed;
}

bool HasParentComponent(std::string_view path) {
  for (const Component& c : Parse(path).components) {
    if (c.kind == ComponentKind::kParent) return true;
  }
  return false;
}

std::string Push(std::string base, std::string_view path) {
  const ParsedPath parsed_base = Parse(base);
  bool need_separator = !base.empty() && !EndsWithSeparator(base);
  // A separator after a bare drive would turn the drive-relative «C:x» into the absolute «C:\x».
  if (parsed_base.prefix == PrefixKind::kDisk && parsed_base.prefix_length == base.size()) need_separator = false;

  const ParsedPath parsed_path = Parse(path);
  // Tested first, so a path with its own prefix replaces even a verbatim base. This includes a
  // drive-relative one such as «D:x».
  if (parsed_path.prefix) return std::string(path);
  if (parsed_base.verbatim && !path.empty()) return PushOntoVerbatim(parsed_base, path);
  if (parsed_path.HasRoot()) {
    // Cuts back to the prefix: «\x» onto «C:\a» gives «C:\x». A base without a prefix has length 0
    // here and is replaced whole.
    base.resize(parsed_base.prefix_length);
  } else if (need_separator) {
    base += '\\';
  }
  base += path;
  return base;
}

std::string AppendComponent(std::string base, std::string_view name) {
  // Two characters that parse as a prefix can only be a drive, since the other forms are longer.
  const bool bare_drive = base.size() == 2 && ParsePrefix(base).has_value();
  if (!base.empty() && !EndsWithSeparator(base) && !bare_drive) base += '\\';
  base += name;
  return base;
}

std::string NormalizeLexically(std::string_view path) { return RenderNormalized(Assemble(Parse(path))); }

std::string SimplifyVerbatim(std::string path) {
  const ParsedPath parsed = Parse(path);
  // «\\?\C:» without a separator stays as it is, because plain «C:» would mean the drive's current
  // directory.
  if (parsed.prefix != PrefixKind::kVerbatimDisk || !parsed.physical_root) return path;
  // «\\?\C:\» is seven bytes; the rest are components separated by "\".
  std::string_view body = std::string_view(path).substr(7);
  while (!body.empty()) {
    const std::size_t end = body.find('\\');
    std::string_view component = body.substr(0, end);
    // One trailing "\" is accepted as the end of the last component. A doubled one leaves an empty
    // component, which fails the check and returns the path unchanged.
    const bool last = end == std::string_view::npos || end + 1 == body.size();
    if (!SurvivesWithoutVerbatim(component)) return path;
    if (last) break;
    body.remove_prefix(end + 1);
  }
  return path.substr(4);
}

// Works on the concatenated text, so unlike in Resolve a later element with a drive or root
// replaces nothing. "a", ".." and "b" become «a\..\b\» and then "b".
std::string Join(const std::vector<std::string>& paths) {
  std::string joined;
  for (const std::string& p : paths) {
    joined += p;
    if (!EndsWithSeparator(p)) joined += '\\';
  }
  std::string out = SimplifyVerbatim(NormalizeLexically(joined));
  return out.empty() ? "." : out;
}

std::string Normalize(std::string_view path) {
  std::string out = SimplifyVerbatim(NormalizeLexically(path));
  if (out.empty()) {
    if (path == "." || path == "..") return std::string(path);
    return out;
  }
  // Keep the caller's trailing separator, once.
  if (EndsWithSeparator(path) && !EndsWithSeparator(out)) out += '\\';
  return out;
}

// For «C:\a» with "b" and «..\c» the body grows to a, b, .., c, and rendering gives «C:\a\c».
std::string Resolve(std::string_view current_dir, const std::vector<std::string>& paths) {
  // Pushes each path onto the components rather than onto a text, so that
  // many paths cost time in proportion to their total length.
  Assembled path = Assemble(Parse(current_dir));
  for (const std::string& p : paths) {
    ParsedPath added = Parse(p);
    // A prefix discards everything gathered so far. The new views point into an element of
    // `paths`, which outlives the loop.
    if (added.prefix) {
      path = Assemble(added);
      continue;
    }
    if (path.verbatim) {
      // Windows leaves a verbatim path as written, so "." and ".." of a path
      // pushed onto one are resolved here, and its "/" separate components.
      for (const Component& c : added.components) {
        switch (c.kind) {
          case ComponentKind::kRoot:
            path.root = true;
            path.body.clear();
            break;
          case ComponentKind::kParent:
            if (!path.body.empty() && path.body.back().kind == ComponentKind::kNormal) path.body.pop_back();
            break;
          case ComponentKind::kNormal:
            path.body.push_back(c);
            break;
          default:
            break;
        }
      }
      continue;
    }
    for (const Component& c : added.components) {
      if (c.kind == ComponentKind::kRoot) {
        // Rooted without a prefix («\x»): keeps only the prefix so far.
        path.root = true;
        path.body.clear();
      } else {
        // "." and ".." are only stored here; RenderNormalized resolves them at the end, in one
        // pass over the whole body.
        path.body.push_back(c);
      }
    }
  }
  return SimplifyVerbatim(RenderNormalized(path));
}

Result<std::string> Dirname(std::string_view path) {
  const ParsedPath parsed = Parse(path);
  const auto& components = parsed.components;
  if (components.empty()) return Error(std::string(kNoParent));
  const ComponentKind last = components.back().kind;
  if (last == ComponentKind::kPrefix || last == ComponentKind::kRoot) return Error(std::string(kNoParent));
  if (components.size() == 1) return std::string();
  // Cuts after the component before the last, which also drops trailing separators: «C:\a\b\»
  // gives «C:\a», and «C:\a» gives «C:\» because the root ends at 3.
  return SimplifyVerbatim(std::string(path.substr(0, components[components.size() - 2].end)));
}

Result<std::string> Extname(std::string_view path) {
  const ParsedPath parsed = Parse(path);
  if (parsed.components.empty() || parsed.components.back().kind != ComponentKind::kNormal) {
    return Error(std::string(kNoExtension));
  }
  std::string_view name = parsed.components.back().text;
  const std::size_t dot = name.rfind('.');
  // A leading dot marks a name, not an extension: ".profile" has none, while "a.tar.gz" gives
  // "gz".
  if (dot == std::string_view::npos || dot == 0) return Error(std::string(kNoExtension));
  return std::string(name.substr(dot + 1));
}

Result<std::string> Basename(std::string_view path, std::optional<std::string_view> ext) {
  const ParsedPath parsed = Parse(path);
  if (parsed.components.empty() || parsed.components.back().kind != ComponentKind::kNormal) {
    return Error(std::string(kNoBasename));
  }
  std::string_view name = parsed.components.back().text;
  // The comparison is by exact bytes, so ".txt" is not cut from "a.TXT". A name equal to `ext`
  // becomes empty.
  if (ext && !ext->empty() && name.ends_with(*ext)) name.remove_suffix(ext->size());
  return std::string(name);
}

}  // namespace orvane::families::windows_path
