/*
 * Drives the `minisign` program to create one key pair per object and sign with it. In-memory data
 * is written to a file in the key folder and passed through the same signing path as a caller's
 * file, then the signature text is read back.
 */
#include "tests/testing/minisign_signer.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "support/base64.h"

namespace orvane::testing {

MinisignKeyPair::MinisignKeyPair() {
  // TempDir reports a failed creation only by an empty path, so it is checked before key paths are
  // built from it.
  if (dir_.path().empty()) throw std::runtime_error("no temporary folder for the key pair");
  if (RunProgram({"minisign", "-G", "-W", "-p", dir_.File("key.pub"), "-s", dir_.File("key.sec")}, true) != 0) {
    throw std::runtime_error("minisign -G failed");
  }
}

std::string MinisignKeyPair::PublicKeyFile() const { return ReadFile(PublicKeyPath()); }

std::string MinisignKeyPair::PublicKeyBase64() const { return base64::Encode(PublicKeyFile()); }

std::string MinisignKeyPair::Sign(std::string_view data, const SignOptions& options) const {
  const std::string file = dir_.File("artefact");
  if (!WriteFile(file, std::string(data))) throw std::runtime_error("cannot write " + file);
  std::string signature = SignFile(file, options);
  // The signature is already in memory, so both files can go, leaving the fixed name free for the
  // next call.
  std::filesystem::remove(file);
  std::filesystem::remove(file + ".minisig");
  return signature;
}

std::string MinisignKeyPair::Sign(std::span<const std::uint8_t> data, const SignOptions& options) const {
  // The explicit length keeps zero bytes inside the data.
  return Sign(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
}

std::string MinisignKeyPair::SignFile(const std::string& file, const SignOptions& options) const {
  std::vector<std::string> argv = {"minisign", "-S",
                                   "-s",       dir_.File("key.sec"),
                                   "-m",       file,
                                   "-x",       file + ".minisig",
                                   "-t",       options.trusted_comment,
                                   "-c",       options.untrusted_comment};
  if (options.legacy) argv.push_back("-l");
  if (RunProgram(argv, true) != 0) throw std::runtime_error("minisign -S failed for " + file);
  return ReadFile(file + ".minisig");
}

}  // namespace orvane::testing
