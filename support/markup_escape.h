#pragma once
// Text put into markup (the desktop notification body, a dialog's Pango text)
// is escaped so that it shows as written: none of its characters can open a
// tag, an entity or an attribute value.

#include <string>
#include <string_view>

namespace orvane::markup {

// `&`, `<`, `>`, `"` and `'` become `&amp;`, `&lt;`, `&gt;`, `&quot;` and
// `&#39;`; every other byte is kept.
std::string Escape(std::string_view text);

}  // namespace orvane::markup
