#pragma once
// Signing with Debian's `minisign` tool, so the verifier is checked against the
// reference signer: a fresh password-less key pair in its own temporary folder.
// Failures throw std::runtime_error (GoogleTest reports them as test failures).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing {

// A temporary folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs a program (no shell) with stdin from /dev/null and returns its exit status.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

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
  std::filesystem::path PublicKeyPath() const { return dir_.path() / "key.pub"; }

  // Signs `data` with `minisign -S`; returns the signature file's text.
  std::string Sign(std::span<const std::uint8_t> data, const SignOptions& options = {}) const;
  std::string Sign(std::string_view data, const SignOptions& options = {}) const;
  // Signs a file in place; the signature lands in `<file>.minisig`, whose text is returned.
  std::string SignFile(const std::filesystem::path& file, const SignOptions& options = {}) const;

 private:
  TempDir dir_;
};

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, std::string_view content);

}  // namespace orvane::testing
