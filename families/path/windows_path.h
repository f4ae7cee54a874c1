#pragma once
// Path arithmetic with Windows rules, on UTF-8 text, with no file system access.
//
// Pages see Windows paths whatever machine the host runs on, so the `path`
// command family computes with these rules everywhere:
//   - "\" separates components, and so does "/" except inside a verbatim path
//     («\\?\...»), where only "\" does;
//   - a path may begin with a prefix: a drive «C:», a UNC share «\\server\share»,
//     a device «\\.\COM1», or a verbatim form «\\?\C:», «\\?\UNC\server\share»,
//     «\\?\name»;
//   - after the prefix a separator is the root; UNC, device and verbatim
//     prefixes have a root even without one; a drive without one («C:x») is
//     relative to that drive's current directory;
//   - "." components are dropped except a leading one of a relative path;
//     ".." components are kept as such until normalization;
//   - the separator written into results is "\".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace orvane::families::windows_path {

enum class PrefixKind {
  kVerbatim,      // \\?\name
  kVerbatimUnc,   // \\?\UNC\server\share
  kVerbatimDisk,  // \\?\C:
  kDevice,        // \\.\name
  kUnc,           // \\server\share
  kDisk,          // C:
};

enum class ComponentKind { kPrefix, kRoot, kCurrent, kParent, kNormal };

struct Component {
  ComponentKind kind;
  std::string_view text;  // as written; "\" or "/" for a physical root, empty for an implied one
  std::size_t end;        // offset just past it in the parsed text
};

// A path split into its components, in order: the prefix, the root, then the
// body. Views into the text given to Parse, which must outlive it.
struct ParsedPath {
  std::optional<PrefixKind> prefix;
  std::size_t prefix_length = 0;
  bool verbatim = false;
  // A separator right after the prefix (or at the start).
  bool physical_root = false;
  std::vector<Component> components;

  // Whether the path has a root, written or implied by its prefix.
  bool HasRoot() const;
  bool IsAbsolute() const { return prefix.has_value() && HasRoot(); }
};

ParsedPath Parse(std::string_view path);

// Whether `path` has a ".." component.
bool HasParentComponent(std::string_view path);

// `base` with `path` appended as the platform's path buffer does it: a path
// that is absolute or has a prefix replaces `base`; one with a root but no
// prefix («\x») keeps only the prefix of `base`; a relative one is appended
// after a "\" (none after a bare drive «C:»). Onto a verbatim `base`, the
// components of `path` are added one by one, "." dropped and ".." removing the
// last normal component, since a verbatim path is never normalized by Windows.
std::string Push(std::string base, std::string_view path);

// `base` followed by the one component `name` after a "\" (none after a bare
// drive or a separator). Unlike Push, a name that reads as a prefix («C:»)
// is appended like any other and never replaces `base`.
std::string AppendComponent(std::string base, std::string_view name);

// Lexical normalization: the prefix as written; a root as "\"; "." dropped;
// ".." removes the last component kept so far (nothing when there is none);
// other components joined by "\". A component right after a bare drive
// prefix is not preceded by "\", so «C:a» stays relative to the drive.
std::string NormalizeLexically(std::string_view path);

// «\\?\C:\...» without the verbatim prefix when writing it so names the same
// file: every component at most 255 UTF-16 units, without control characters
// or any of < > : " / \ | ? *, not ending with a dot or a space, and not a
// reserved device name (AUX, NUL, PRN, CON, COM1-COM9, LPT1-LPT9, whatever
// follows a dot). Any other text is returned unchanged.
std::string SimplifyVerbatim(std::string path);

// Each element gets a trailing "\" unless it ends with a separator; the
// concatenation is normalized and simplified; an empty result is ".".
std::string Join(const std::vector<std::string>& paths);

// Normalized and simplified. An empty result is "." for ".", ".." for "..", and
// empty otherwise; a trailing separator of `path` is kept (written "\").
std::string Normalize(std::string_view path);

// `current_dir` with each of `paths` pushed onto it in order, normalized and
// simplified.
std::string Resolve(std::string_view current_dir, const std::vector<std::string>& paths);

// `path` without its last component, simplified. A path that is empty, only a
// prefix, or only a prefix and root has none: "path does not have a parent".
// A single relative component has the empty text as its parent.
Result<std::string> Dirname(std::string_view path);

// The part of the last component after its last dot ("" when it ends with the
// dot). A last component without a dot, whose only dot is its first character,
// or that is not a name (".", "..", a root) has none: "path does not have an
// extension".
Result<std::string> Extname(std::string_view path);

// The last component when it is a name, with `ext` cut off its end once when it
// ends with it; "path does not have a basename" otherwise.
Result<std::string> Basename(std::string_view path, std::optional<std::string_view> ext = std::nullopt);

// True when the path has a prefix and a root («C:\x», «\\server\share»).
inline bool IsAbsolute(std::string_view path) { return Parse(path).IsAbsolute(); }

}  // namespace orvane::families::windows_path
