#pragma once
// The minisign public-key and signature formats as the updater receives them.
//
// Both arrive as one base64 text (standard alphabet, padded) of the whole file
// that minisign writes. The file is UTF-8 text in lines separated by LF (a CR
// just before an LF is dropped):
//   public key: 1 untrusted comment, 2 base64 of 42 bytes
//               ("E" + "d"/"D", key id 8, Ed25519 public key 32)
//   signature:  1 untrusted comment, 2 base64 of 74 bytes
//               ("E" + "d" over the file, "E" + "D" over its BLAKE2b-512 digest,
//               key id 8, Ed25519 signature 64), 3 "trusted comment: " + text,
//               4 base64 of 64 bytes: the global signature over the 64 signature
//               bytes followed by the trusted comment
// Further lines are ignored. Failures are the texts callers see (see below).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::updater::minisign {

inline constexpr char kInvalidEncoding[] = "Invalid encoding in minisign data";
inline constexpr char kUnsupportedAlgorithm[] = "This signature algorithm is not supported by this implementation";

enum class Algorithm {
  kLegacy,     // "Ed": the signature covers the file itself
  kPrehashed,  // "ED": the signature covers the file's BLAKE2b-512 digest
};

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  Algorithm algorithm;
  KeyId key_id;
  std::array<std::uint8_t, 32> key;
};

struct Signature {
  Algorithm algorithm;
  KeyId key_id;
  std::array<std::uint8_t, 64> signature;
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature;
};

// Decodes the base64 text of a public key file. Failures: the base64 decoder's
// text; the not-UTF-8 text naming `base64_text`; kInvalidEncoding (a line
// missing, line 2 not base64); kUnsupportedAlgorithm (line 2 not 42 bytes, or
// an algorithm other than "Ed"/"ED").
Result<PublicKey> DecodePublicKey(std::string_view base64_text);

// Decodes the base64 text of a signature file. Failures: as for the key, except
// that every malformed line (missing, not base64, wrong size, a line 3 without
// the "trusted comment: " prefix) is kInvalidEncoding; kUnsupportedAlgorithm
// for an algorithm other than "Ed"/"ED".
Result<Signature> DecodeSignature(std::string_view base64_text);

}  // namespace orvane::updater::minisign
