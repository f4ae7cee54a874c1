/*
 * ScanTopLevelString looks for one string member of the outermost JSON object, and these tests pin
 * its answer for valid, broken and very large texts. One table of cases feeds two tests: the first
 * compares the scan with the table, the second compares the table with what nlohmann::json reads
 * from the same text. Together they tie the scan to a full parser wherever the text is valid. The
 * last test builds texts of many MiB, to show that size and nesting depth do not stop the scan.
 */
#include "support/json_member_scan.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace orvane::json_text {
namespace {

constexpr std::string_view kName = "__KEY__";
// The longest value accepted: the row with 20 digits is read, the one with 21 gives kNotAString.
constexpr std::size_t kMax = 20;

struct Case {
  const char* name;
  std::string text;
  MemberFound found;
  // Left out in rows that are not kString, which therefore also require that the scan hands back
  // no partial value.
  std::string value = {};
};

// Hostile and ordinary texts, each with the answer the scan must give.
std::vector<Case> Cases() {
  return {
      {"only member", R"({"__KEY__":"k1"})", MemberFound::kString, "k1"},
      {"last of many", R"({"cmd":"x","payload":[1,{"a":"}"}],"__KEY__":"k1"})", MemberFound::kString, "k1"},
      {"first of many", R"({"__KEY__":"k1","payload":{"__KEY__":"k2"}})", MemberFound::kString, "k1"},
      {"spaces everywhere", " \n{ \"__KEY__\" :\t\"k1\" \r}\n ", MemberFound::kString, "k1"},
      {"escaped name", R"({"__K\u0045Y__":"k1"})", MemberFound::kString, "k1"},
      {"escaped value", R"({"__KEY__":"k\u0031\/"})", MemberFound::kString, "k1/"},
      {"surrogate pair in value", R"({"__KEY__":"\ud83d\ude00"})", MemberFound::kString, "\xf0\x9f\x98\x80"},
      {"empty object", "{}", MemberFound::kMissing},
      {"only nested", R"({"payload":{"__KEY__":"k1"}})", MemberFound::kMissing},
      {"nested in array", R"({"payload":[{"__KEY__":"k1"}]})", MemberFound::kMissing},
      {"inside a string", R"({"payload":"\",\"__KEY__\":\"k1"})", MemberFound::kMissing},
      {"name with a prefix", R"({"x__KEY__":"k1","__KEY__x":"k1"})", MemberFound::kMissing},
      {"name with a NUL escape", R"({"__KEY__\u0000":"k1"})", MemberFound::kMissing},
      {"a number", R"({"__KEY__":12})", MemberFound::kNotAString},
      {"an object", R"({"__KEY__":{"value":"k1"}})", MemberFound::kNotAString},
      {"null", R"({"__KEY__":null})", MemberFound::kNotAString},
      {"too long", R"({"__KEY__":"123456789012345678901"})", MemberFound::kNotAString},
      {"exactly the longest", R"({"__KEY__":"12345678901234567890"})", MemberFound::kString, "12345678901234567890"},
      {"twice", R"({"__KEY__":"k1","__KEY__":"k2"})", MemberFound::kRepeated},
      {"twice, once escaped", R"({"__KEY__":"k1","\u005f_KEY__":"k1"})", MemberFound::kRepeated},
      {"twice, first not a string", R"({"__KEY__":1,"__KEY__":"k1"})", MemberFound::kRepeated},
      {"not an object", R"(["__KEY__","k1"])", MemberFound::kUnreadable},
      {"a string", R"("__KEY__")", MemberFound::kUnreadable},
      {"empty", "", MemberFound::kUnreadable},
      {"truncated in the value", R"({"__KEY__":"k1)", MemberFound::kUnreadable},
      {"truncated after the value", R"({"__KEY__":"k1")", MemberFound::kUnreadable},
      {"truncated after a comma", R"({"__KEY__":"k1",)", MemberFound::kUnreadable},
      {"truncated in an escape", R"({"__KEY__":"k1\u00)", MemberFound::kUnreadable},
      {"truncated nested", R"({"__KEY__":"k1","payload":[{"a":1})", MemberFound::kUnreadable},
      {"trailing text", R"({"__KEY__":"k1"}{"__KEY__":"k2"})", MemberFound::kUnreadable},
      {"trailing comma", R"({"__KEY__":"k1",})", MemberFound::kUnreadable},
      {"missing colon", R"({"__KEY__" "k1"})", MemberFound::kUnreadable},
      {"bare name", R"({__KEY__:"k1"})", MemberFound::kUnreadable},
      {"bad escape", R"({"__KEY__":"k\x1"})", MemberFound::kUnreadable},
      {"lone surrogate", R"({"__KEY__":"\ud800"})", MemberFound::kUnreadable},
      {"raw control character", "{\"__KEY__\":\"k\n1\"}", MemberFound::kUnreadable},
      {"no value", R"({"cmd":,"__KEY__":"k1"})", MemberFound::kUnreadable},
  };
}

TEST(JsonMemberScanTest, ReadsTheOuterMemberOfHostileTexts) {
  for (const Case& c : Cases()) {
    MemberScan scan = ScanTopLevelString(c.text, kName, kMax);
    EXPECT_EQ(scan.found, c.found) << c.name;
    EXPECT_EQ(scan.value, c.value) << c.name;
  }
}

// Where the text is valid JSON, the scan and a JSON reader agree on the member.
TEST(JsonMemberScanTest, AgreesWithAJsonReaderOnValidText) {
  // The scan is not called here. The expected answers themselves are checked, and the test above
  // holds the scan to them, so a new row has to satisfy both.
  for (const Case& c : Cases()) {
    if (c.found == MemberFound::kRepeated) continue;  // the reader keeps one, the scan refuses both
    // With exceptions off, a text that does not parse comes back as a discarded value instead of
    // throwing.
    nlohmann::json parsed = nlohmann::json::parse(c.text, nullptr, false);
    if (parsed.is_discarded()) {
      EXPECT_EQ(c.found, MemberFound::kUnreadable) << c.name << " is not JSON";
      continue;
    }
    // Valid JSON such as `["__KEY__","k1"]` has no members to look through, and shares kUnreadable
    // with broken text.
    if (!parsed.is_object()) {
      EXPECT_EQ(c.found, MemberFound::kUnreadable) << c.name;
      continue;
    }
    auto it = parsed.find(kName);
    if (it == parsed.end()) {
      EXPECT_EQ(c.found, MemberFound::kMissing) << c.name;
    } else if (it->is_string() && it->get<std::string>().size() <= kMax) {
      EXPECT_EQ(c.found, MemberFound::kString) << c.name;
      EXPECT_EQ(c.value, it->get<std::string>()) << c.name;
    } else {
      // Covers both a value of another type and a string longer than kMax; the scan does not tell
      // them apart.
      EXPECT_EQ(c.found, MemberFound::kNotAString) << c.name;
    }
  }
}

// A text of tens of MiB of nested values is walked without copying them: only
// the member is kept, however the rest is made.
TEST(JsonMemberScanTest, SkipsHugeAndDeepValues) {
  // 8 << 20 is 8,388,608. At three bytes for each `{},` the first text is about 24 MiB.
  const std::size_t n = std::size_t{8} << 20;
  std::string objects = R"({"payload":[)";
  for (std::size_t i = 0; i < n; ++i) objects += "{},";
  objects += R"({}],"__KEY__":"k1"})";
  EXPECT_EQ(ScanTopLevelString(objects, kName, kMax).found, MemberFound::kString);

  // The brackets nest over eight million levels deep, so a scan that called itself once per level
  // would run out of stack.
  std::string deep = R"({"payload":)" + std::string(n, '[') + std::string(n, ']') + R"(,"__KEY__":"k1"})";
  MemberScan scan = ScanTopLevelString(deep, kName, kMax);
  EXPECT_EQ(scan.found, MemberFound::kString);
  EXPECT_EQ(scan.value, "k1");

  // A long value of the member itself is not kept.
  std::string long_value = R"({"__KEY__":")" + std::string(n, 'k') + R"("})";
  scan = ScanTopLevelString(long_value, kName, kMax);
  EXPECT_EQ(scan.found, MemberFound::kNotAString);
  EXPECT_TRUE(scan.value.empty());

  // The same depth without the closing brackets: the end of the text arrives inside the nested
  // value, which must give an answer, not a crash.
  std::string unclosed = R"({"payload":)" + std::string(n, '[');
  EXPECT_EQ(ScanTopLevelString(unclosed, kName, kMax).found, MemberFound::kUnreadable);
}

}  // namespace
}  // namespace orvane::json_text
