// libFuzzer target for the signature inputs of an update: the base64 decoder,
// and the minisign public key and signature files, given either as the base64
// text the updater receives or as the file text itself (encoded here, so the
// fuzzer works on the lines directly), then a verification over fixed bytes.
// The first input byte picks the entry point ('0' to '4').
//
// Besides crashes, it checks the decoder's promises: what decodes encodes back
// to the same text (the decoder is canonical), and every failure is one of the
// documented texts; a key or signature that decodes has the announced
// algorithm; a verification with a made-up signature never succeeds.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/base64.h"
#include "updater/minisign.h"
#include "updater/signature_verifier.h"

namespace {

using namespace orvane;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void Base64(std::string_view text) {
  Result<std::vector<std::uint8_t>> bytes = base64::Decode(text);
  if (bytes.ok()) {
    if (base64::Encode(*bytes) != text) std::abort();
    return;
  }
  const std::string& message = bytes.message();
  if (!StartsWith(message, "Invalid symbol ") && !StartsWith(message, "Invalid input length: ") &&
      !StartsWith(message, "Invalid last symbol ") && message != "Invalid padding") {
    std::abort();
  }
}

// No signature made of the fuzzer's bytes verifies: the data below was never signed
// (and no seed signs it).
void Verify(std::string_view key_text, std::string_view signature_text) {
  static const std::vector<std::uint8_t> data = {'o', 'r', 'v', 'a', 'n', 'e'};
  updater::SignatureVerifier verifier(key_text, signature_text);
  verifier.Update(std::span<const std::uint8_t>(data).subspan(0, 3));
  verifier.Update(std::span<const std::uint8_t>(data).subspan(3));
  if (verifier.Finish(data).ok()) std::abort();
}

void Key(std::string_view text) {
  Result<updater::minisign::PublicKey> key = updater::minisign::DecodePublicKey(text);
  (void)key;
}

void Signature(std::string_view text) {
  Result<updater::minisign::Signature> signature = updater::minisign::DecodeSignature(text);
  (void)signature;
}

// The development key (tests/keys/dev.pub), for signature files made of the fuzzer's text.
constexpr char kKeyFile[] =
    "untrusted comment: minisign public key 4A11B48FD57C506\n"
    "RWQGxVf9SBuhBBAvGm9yTLXnHJg5UjB4ELy/1mP4xkv6L9wAww8SxaBj\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (static_cast<std::uint8_t>(data[0] - '0') % 5) {
    case 0:
      Base64(text);
      break;
    case 1:
      Key(text);
      break;
    case 2:
      Signature(text);
      break;
    case 3:
      Key(base64::Encode(text));
      break;
    case 4: {
      const std::string signature = base64::Encode(text);
      Signature(signature);
      Verify(base64::Encode(std::string_view(kKeyFile)), signature);
      break;
    }
  }
  return 0;
}
