/*
 * Decides byte by byte whether text must be escaped, using one table row of ASCII flags per encode
 * set, filled at compile time. InEncodeSet reads the table, AppendPercentByte writes an escape,
 * and AppendPercentEncoded joins the two. A '%' in the input passes through unchanged except in
 * the component and form sets, so existing escapes are not doubled by the others.
 */
#include "support/url/percent_encode.h"

#include <array>

namespace orvane::url {
namespace {

struct SetTable {
  std::array<std::array<bool, 128>, 8> in{};
};

// Each row starts as a copy of an earlier one, so a block must come after the block it copies.
constexpr SetTable BuildTables() {
  SetTable t{};
  auto& c0 = t.in[static_cast<int>(EncodeSet::kC0Control)];
  for (int c = 0; c < 0x20; ++c) c0[c] = true;
  c0[0x7F] = true;

  auto& fragment = t.in[static_cast<int>(EncodeSet::kFragment)];
  fragment = c0;
  for (char c : {' ', '"', '<', '>', '`'}) fragment[static_cast<int>(c)] = true;

  auto& query = t.in[static_cast<int>(EncodeSet::kQuery)];
  query = c0;
  for (char c : {' ', '"', '#', '<', '>'}) query[static_cast<int>(c)] = true;

  auto& special_query = t.in[static_cast<int>(EncodeSet::kSpecialQuery)];
  special_query = query;
  special_query['\''] = true;

  auto& path = t.in[static_cast<int>(EncodeSet::kPath)];
  // Copies query rather than special_query, so an apostrophe stays literal in paths, userinfo and
  // components; the form set adds it again.
  path = query;
  for (char c : {'?', '^', '`', '{', '}'}) path[static_cast<int>(c)] = true;

  auto& userinfo = t.in[static_cast<int>(EncodeSet::kUserinfo)];
  userinfo = path;
  for (char c : {'/', ':', ';', '=', '@', '[', '\\', ']', '^', '|'}) userinfo[static_cast<int>(c)] = true;

  auto& component = t.in[static_cast<int>(EncodeSet::kComponent)];
  component = userinfo;
  for (char c : {'$', '%', '&', '+', ','}) component[static_cast<int>(c)] = true;

  auto& form = t.in[static_cast<int>(EncodeSet::kFormUrlencoded)];
  form = component;
  for (char c : {'!', '\'', '(', ')', '~'}) form[static_cast<int>(c)] = true;
  return t;
}

constexpr SetTable kTables = BuildTables();

}  // namespace

// The first test also guards the index, since a row has 128 entries.
bool InEncodeSet(unsigned char b, EncodeSet set) { return b >= 0x80 || kTables.in[static_cast<int>(set)][b]; }

void AppendPercentByte(std::string& out, unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  // For 0x2F this picks kHex[2] and then kHex[15], giving "%2F".
  out += kHex[b >> 4];
  out += kHex[b & 0xF];
}

void AppendPercentEncoded(std::string& out, std::string_view input, EncodeSet set) {
  for (char ch : input) {
    const auto b = static_cast<unsigned char>(ch);
    if (InEncodeSet(b, set)) {
      AppendPercentByte(out, b);
    } else {
      out += ch;
    }
  }
}

std::string PercentEncode(std::string_view input, EncodeSet set) {
  std::string out;
  out.reserve(input.size());
  AppendPercentEncoded(out, input, set);
  return out;
}

}  // namespace orvane::url
