#include "support/url/idna.h"

#include <unicode/uidna.h>

#include <memory>
#include <optional>

#include "support/ascii.h"
#include "support/utf8.h"

namespace orvane::url {
namespace {

struct UidnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using UidnaHandle = std::unique_ptr<UIDNA, UidnaCloser>;

// The converter is immutable once opened and ICU allows concurrent use of one
// UIDNA object, so one instance serves the whole process.
const UIDNA* Converter() {
  static const UidnaHandle handle = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna = uidna_openUTS46(
        UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
        &status);
    return UidnaHandle(U_SUCCESS(status) ? idna : nullptr);
  }();
  return handle.get();
}

// Errors that the URL standard's settings do not report: hyphen placement
// (CheckHyphens=false) and lengths (VerifyDnsLength=false).
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// UTS #46 mapping changes of Unicode 15.1 that the ICU data on this system
// (Unicode 15.0) predates. The older table disallowed these for IDNA2003
// compatibility; the current one maps or ignores them. Mapping them here,
// before ICU runs, gives the current results: every target is a valid code
// point that ICU leaves as it is.
struct MappingUpdate {
  char32_t from;
  char32_t to;  // 0: ignored (removed)
};
constexpr MappingUpdate kMappingUpdates[] = {
    {0x04C0, 0x04CF},  // CYRILLIC LETTER PALOCHKA
    {0x10A0, 0x2D00},
    {0x10A1, 0x2D01},
    {0x10A2, 0x2D02},
    {0x10A3, 0x2D03},
    {0x10A4, 0x2D04},
    {0x10A5, 0x2D05},
    {0x10A6, 0x2D06},
    {0x10A7, 0x2D07},
    {0x10A8, 0x2D08},
    {0x10A9, 0x2D09},
    {0x10AA, 0x2D0A},
    {0x10AB, 0x2D0B},
    {0x10AC, 0x2D0C},
    {0x10AD, 0x2D0D},
    {0x10AE, 0x2D0E},
    {0x10AF, 0x2D0F},
    {0x10B0, 0x2D10},
    {0x10B1, 0x2D11},
    {0x10B2, 0x2D12},
    {0x10B3, 0x2D13},
    {0x10B4, 0x2D14},
    {0x10B5, 0x2D15},
    {0x10B6, 0x2D16},
    {0x10B7, 0x2D17},
    {0x10B8, 0x2D18},
    {0x10B9, 0x2D19},
    {0x10BA, 0x2D1A},
    {0x10BB, 0x2D1B},
    {0x10BC, 0x2D1C},
    {0x10BD, 0x2D1D},
    {0x10BE, 0x2D1E},
    {0x10BF, 0x2D1F},
    {0x10C0, 0x2D20},
    {0x10C1, 0x2D21},
    {0x10C2, 0x2D22},
    {0x10C3, 0x2D23},
    {0x10C4, 0x2D24},
    {0x10C5, 0x2D25},  // GEORGIAN CAPITAL LETTERS
    {0x180E, 0},       // MONGOLIAN VOWEL SEPARATOR
    {0x1E9E, 0x00DF},  // LATIN CAPITAL LETTER SHARP S
    {0x206A, 0},
    {0x206B, 0},
    {0x206C, 0},
    {0x206D, 0},
    {0x206E, 0},
    {0x206F, 0},       // deprecated format characters
    {0x2132, 0x214E},  // TURNED CAPITAL F
    {0x2183, 0x2184},  // ROMAN NUMERAL REVERSED ONE HUNDRED
    // CJK compatibility ideographs with corrected decompositions.
    {0x2F868, 0x36FC},
    {0x2F874, 0x5F53},
    {0x2F91F, 0x43AB},
    {0x2F95F, 0x7AEE},
    {0x2F9BF, 0x45D7},
};

const MappingUpdate* FindUpdate(char32_t cp) {
  for (const MappingUpdate& update : kMappingUpdates) {
    if (update.from == cp) return &update;
  }
  return nullptr;
}

// Returns `domain` with the updates applied, or an empty optional when none applies.
std::optional<std::string> ApplyMappingUpdates(std::string_view domain) {
  std::optional<std::string> out;
  size_t pos = 0;
  while (pos < domain.size()) {
    const size_t start = pos;
    const char32_t cp = utf8::Next(domain, pos);
    const MappingUpdate* update = cp >= 0x04C0 ? FindUpdate(cp) : nullptr;
    if (update != nullptr && !out) out = std::string(domain.substr(0, start));
    if (!out) continue;
    if (update == nullptr) {
      out->append(domain.substr(start, pos - start));
    } else if (update->to != 0) {
      utf8::Append(*out, update->to);
    }
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

Result<std::string> DomainToAscii(std::string_view domain) {
  if (IsAscii(domain)) {
    std::string lowered = ascii::Lower(domain);
    if (lowered.empty()) return Error("empty host");
    return lowered;
  }
  const UIDNA* idna = Converter();
  if (idna == nullptr) return Error("IDNA is unavailable");
  const std::optional<std::string> updated = ApplyMappingUpdates(domain);
  if (updated) domain = *updated;
  std::string out(domain.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                                  static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      out.assign(static_cast<size_t>(length) + 1, '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return Error("invalid domain");
    out.resize(static_cast<size_t>(length));
    if (out.empty()) return Error("empty host");
    return out;
  }
  return Error("invalid domain");
}

}  // namespace orvane::url
