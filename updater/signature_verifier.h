#pragma once
// Verification of update artefacts against the configured minisign key.
//
// A SignatureVerifier is made from the key and signature texts before the
// artefact arrives, is fed the artefact piece by piece as it arrives, and gives
// its verdict once the artefact is complete. For prehashed ("ED") signatures
// the BLAKE2b-512 digest is updated with each piece, so only the two Ed25519
// checks remain at the end; legacy ("Ed") signatures cover the raw bytes and are
// checked over the whole artefact at the end.
//
// Failures are reported only by Finish, and in this order (the first decides):
//   the public key's texts, then the signature's texts (updater/minisign.h),
//   "The signature was created with a different key than the one provided",
//   "The signature verification failed" (file signature, then global signature).
// So a download reports a bad key or signature after the artefact has arrived,
// exactly where the verification stands in its order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <sodium.h>

#include "support/result.h"
#include "updater/minisign.h"

namespace orvane::updater {

inline constexpr char kDifferentKey[] = "The signature was created with a different key than the one provided";
inline constexpr char kVerificationFailed[] = "The signature verification failed";

class SignatureVerifier {
 public:
  // `public_key` and `signature` are the base64 texts of the minisign files.
  SignatureVerifier(std::string_view public_key, std::string_view signature);

  // Takes the next piece of the artefact.
  void Update(std::span<const std::uint8_t> piece);

  // Whether Update does any work: true for a usable prehashed signature.
  bool HashesPieces() const { return !error_ && signature_.algorithm == minisign::Algorithm::kPrehashed; }

  // Gives the verdict. `artefact` must be the whole artefact, that is all the
  // pieces given to Update in order. Call once.
  Status Finish(std::span<const std::uint8_t> artefact);

  // The signature's trusted comment (without its "trusted comment: " prefix); the
  // signer's word only once Finish succeeded, empty when the signature did not decode.
  const std::string& trusted_comment() const { return signature_.trusted_comment; }

 private:
  std::optional<Error> error_;  // a key or signature that cannot be used
  minisign::PublicKey key_{};
  minisign::Signature signature_{};
  crypto_generichash_blake2b_state digest_{};  // running digest of a prehashed signature
};

// Checks `data` in one call: the same steps and texts as a SignatureVerifier.
Status VerifySignature(std::span<const std::uint8_t> data, std::string_view signature, std::string_view public_key);

}  // namespace orvane::updater
