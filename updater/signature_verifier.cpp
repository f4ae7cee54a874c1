/*
 * Both minisign texts are decoded in the constructor, which cannot return a failure, so the first
 * one is kept in error_ for Finish to return. A prehashed signature is then judged on the digest
 * that Update builds up, a legacy one on the buffer handed to Finish. VerifySignature runs the
 * same three steps over one buffer.
 */
#include "updater/signature_verifier.h"

#include <vector>

namespace orvane::updater {

SignatureVerifier::SignatureVerifier(std::string_view public_key, std::string_view signature) {
  // Picks libsodium's fastest BLAKE2b for this processor; safe to repeat.
  if (sodium_init() < 0) {
    error_ = Error(kVerificationFailed);
    return;
  }
  Result<minisign::PublicKey> key = minisign::DecodePublicKey(public_key);
  if (!key.ok()) {
    error_ = key.error();
    return;
  }
  Result<minisign::Signature> sig = minisign::DecodeSignature(signature);
  if (!sig.ok()) {
    error_ = sig.error();
    return;
  }
  key_ = *key;
  signature_ = std::move(sig).value();
  // The ids only tell which key was meant; whether that key really signed is settled in Finish.
  if (signature_.key_id != key_.key_id) {
    error_ = Error(kDifferentKey);
    return;
  }
  if (signature_.algorithm == minisign::Algorithm::kPrehashed) {
    // A null key of length 0 selects the unkeyed hash. The output length is fixed here and must
    // equal the one given to the final call.
    crypto_generichash_blake2b_init(&digest_, nullptr, 0, crypto_generichash_blake2b_BYTES_MAX);
  }
}

void SignatureVerifier::Update(std::span<const std::uint8_t> piece) {
  // After an error digest_ was never initialised, so it must not be fed.
  if (error_ || signature_.algorithm != minisign::Algorithm::kPrehashed || piece.empty()) return;
  crypto_generichash_blake2b_update(&digest_, piece.data(), piece.size());
}

Status SignatureVerifier::Finish(std::span<const std::uint8_t> artefact) {
  if (error_) return *error_;

  bool file_ok;
  if (signature_.algorithm == minisign::Algorithm::kPrehashed) {
    unsigned char digest[crypto_generichash_blake2b_BYTES_MAX];
    // Finalising ends the running state, hence a single Finish. This branch does not read
    // `artefact`: the verdict covers the pieces given to Update.
    crypto_generichash_blake2b_final(&digest_, digest, sizeof digest);
    file_ok = crypto_sign_verify_detached(signature_.signature.data(), digest, sizeof digest, key_.key.data()) == 0;
  } else {
    // An empty span may carry a null pointer; this byte supplies a valid address and, with size 0,
    // is not read.
    static const unsigned char kNothing = 0;
    const unsigned char* data = artefact.empty() ? &kNothing : artefact.data();
    file_ok = crypto_sign_verify_detached(signature_.signature.data(), data, artefact.size(), key_.key.data()) == 0;
  }
  if (!file_ok) return Error(kVerificationFailed);

  // The global signature binds the trusted comment to the file signature.
  std::vector<unsigned char> global_message(signature_.signature.begin(), signature_.signature.end());
  // The signature bytes must come first: 64 of them and a 20-byte comment make an 84-byte message.
  global_message.insert(global_message.end(), signature_.trusted_comment.begin(), signature_.trusted_comment.end());
  if (crypto_sign_verify_detached(signature_.global_signature.data(), global_message.data(), global_message.size(),
                                  key_.key.data()) != 0) {
    return Error(kVerificationFailed);
  }
  return Ok();
}

Status VerifySignature(std::span<const std::uint8_t> data, std::string_view signature, std::string_view public_key) {
  SignatureVerifier verifier(public_key, signature);
  verifier.Update(data);
  return verifier.Finish(data);
}

}  // namespace orvane::updater
