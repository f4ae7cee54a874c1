/*
 * Converts a query to a legacy encoding one code point at a time and percent-encodes the resulting
 * bytes. Feeding single code points lets the converter's callback report exactly which one has no
 * mapping, so that its character reference lands at the right place in the output. One converter
 * serves the whole text, because stateful encodings carry their shift state from one code point to
 * the next.
 */
#include "support/url/query_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>
#include <optional>

#include "support/ascii.h"
#include "support/utf8.h"

namespace orvane::url {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterHandle = std::unique_ptr<UConverter, ConverterCloser>;

std::string Lower(std::string_view text) { return ascii::Lower(text); }

// ICU converter names for the encodings whose WHATWG definitions differ from
// ICU's default table for the same label.
std::string IcuName(const std::string& label) {
  // Labels are compared in lower case, so the caller lowers them first. A label not listed here
  // goes to ICU as it is, and ucnv_open decides whether it is known.
  if (label == "euc-kr" || label == "windows-949") return "windows-949";
  if (label == "shift_jis" || label == "sjis" || label == "windows-31j") return "windows-31j";
  if (label == "iso-2022-jp") return "ISO_2022,locale=ja,version=0";
  if (label == "big5" || label == "big5-hkscs") return "windows-950";
  if (label == "latin1" || label == "iso-8859-1" || label == "ascii" || label == "us-ascii") return "windows-1252";
  return label;
}

struct Unmappable {
  std::optional<char32_t> code_point;
};

// Records an unmappable code point and skips it, leaving the converter's
// state intact for the code points that follow.
void RecordUnmappable(const void* context, UConverterFromUnicodeArgs* /*args*/, const UChar* /*units*/,
                      int32_t /*length*/, UChar32 code_point, UConverterCallbackReason reason, UErrorCode* error) {
  // Reasons above UCNV_IRREGULAR are reset, close and clone notices. Returning before context is
  // used matters on close: the Unmappable is declared after the converter and is already destroyed
  // by then.
  if (reason > UCNV_IRREGULAR) return;
  // Clearing the error afterwards tells ICU to carry on without writing a substitute.
  static_cast<Unmappable*>(const_cast<void*>(context))->code_point = static_cast<char32_t>(code_point);
  *error = U_ZERO_ERROR;
}

void AppendBytes(std::string& out, const char* bytes, size_t size, EncodeSet set) {
  for (size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (InEncodeSet(b, set)) {
      AppendPercentByte(out, b);
    } else {
      out += static_cast<char>(b);
    }
  }
}

void AppendCharacterReference(std::string& out, char32_t code_point) {
  // The punctuation is written already escaped, whatever the set. U+20AC gives "%26%238364%3B".
  out += "%26%23";
  out += std::to_string(static_cast<uint32_t>(code_point));
  out += "%3B";
}

}  // namespace

Status AppendEncodedQuery(std::string& out, std::string_view text, std::string_view encoding, EncodeSet set) {
  const std::string label = Lower(encoding);
  UErrorCode status = U_ZERO_ERROR;
  ConverterHandle converter(ucnv_open(IcuName(label).c_str(), &status));
  if (U_FAILURE(status) || !converter) return Error("unsupported encoding");
  Unmappable unmappable;
  ucnv_setFromUCallBack(converter.get(), RecordUnmappable, &unmappable, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return Error("unsupported encoding");

  const bool iso2022jp = label == "iso-2022-jp";
  const bool gb18030 = label == "gb18030";
  const bool shift_jis = IcuName(label) == "windows-31j";
  char bytes[32];
  size_t pos = 0;
  while (true) {
    // One extra turn with no units runs after the last code point, so that a stateful converter
    // can write its closing bytes, such as the return to ASCII in ISO-2022-JP.
    const bool flush = pos >= text.size();
    UChar units[2];
    int32_t unit_count = 0;
    if (!flush) {
      char32_t cp = utf8::Next(text, pos);
      // The WHATWG Shift_JIS encoder's own substitutions ahead of its index.
      if (shift_jis && cp == 0x00A5) cp = 0x5C;
      if (shift_jis && cp == 0x203E) cp = 0x7E;
      if (shift_jis && cp == 0x2212) cp = 0xFF0D;
      // Code points the WHATWG encoders refuse although ICU's tables map them.
      if ((iso2022jp && (cp == 0x0E || cp == 0x0F || cp == 0x1B))) {
        AppendCharacterReference(out, 0xFFFD);
        continue;
      }
      if (gb18030 && cp == 0xE5E5) {
        AppendCharacterReference(out, cp);
        continue;
      }
      if (cp < 0x10000) {
        units[unit_count++] = static_cast<UChar>(cp);
      } else {
        // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step. U+1F600
        // gives 0xD7C0 + 0x7D = 0xD83D, then 0xDC00 | 0x200 = 0xDE00.
        units[unit_count++] = static_cast<UChar>(0xD7C0 + (cp >> 10));
        units[unit_count++] = static_cast<UChar>(0xDC00 | (cp & 0x3FF));
      }
    }
    const UChar* source = units;
    char* target = bytes;
    // Cleared before each call, or an earlier failure would be reported again for this code point.
    unmappable.code_point.reset();
    status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter.get(), &target, bytes + sizeof bytes, &source, units + unit_count, nullptr, flush,
                     &status);
    if (U_FAILURE(status)) return Error("unsupported encoding");
    AppendBytes(out, bytes, static_cast<size_t>(target - bytes), set);
    if (unmappable.code_point) AppendCharacterReference(out, *unmappable.code_point);
    if (flush) break;
  }
  return Ok();
}

}  // namespace orvane::url
