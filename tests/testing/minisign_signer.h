#pragma once
// Signing with Debian's `minisign` tool, so the verifier is checked against the
// reference signer: a fresh password-less key pair in its own temporary folder.
// Failures throw std::runtime_error (GoogleTest reports them as test failures).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tests/testing/server_process.h"

namespace orvane::testing {

struct SignOptions {
  bool legacy = false;  // `-l`: sign the file itself instead of its BLAKE2b-512 digest
  std::string trusted_comment = "timestamp:1700000000\tfile:artefact";
  std::string untrusted_comment = "signature from minisign secret key";
};

class MinisignKeyPair {
 public:
  MinisignKeyPair();  // `minisign -G -W`

  // The public key file as minisign wrote it, and its base64 form (the `pubkey` setting).
  std::string PublicKeyFile() const;
  std::string PublicKeyBase64() const;
  std::string PublicKeyPath() const { return dir_.File("key.pub"); }

  // Signs `data` with `minisign -S`; returns the signature file's text.
  std::string Sign(std::span<const std::uint8_t> data, const SignOptions& options = {}) const;
  std::string Sign(std::string_view data, const SignOptions& options = {}) const;
  // Signs a file; the signature is written to `<file>.minisig`, and its text returned.
  std::string SignFile(const std::string& file, const SignOptions& options = {}) const;

 private:
  TempDir dir_;
};

}  // namespace orvane::testing
