#pragma once
// Query encoding for documents in legacy encodings: the query of a special URL
// is encoded in the document's encoding before percent-encoding. Uses ICU
// converters.

#include <string>
#include <string_view>

#include "support/result.h"
#include "support/url/percent_encode.h"

namespace orvane::url {

// Appends `text` (UTF-8) encoded in `encoding` (a WHATWG encoding label),
// each output byte percent-encoded when it is in `set`. A code point the
// encoding cannot represent becomes "%26%23", its decimal value and "%3B"
// (an HTML character reference). Fails with "unsupported encoding" for a
// label no converter serves.
Status AppendEncodedQuery(std::string& out, std::string_view text, std::string_view encoding, EncodeSet set);

}  // namespace orvane::url
