/*
 * Table test for recognising a downloaded artefact by its leading bytes alone: a ZIP archive, a
 * Windows executable or an MSI package, with one common error text for the rest. Each row runs as
 * a separate test, and a row without an expected kind must be refused.
 */
#include "updater/installer_kind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvane::updater {
namespace {

struct KindCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  std::optional<ArtefactKind> expected;  // absent: refused
};

// Takes ints so that character literals and values above 127, such as 0xD0, can stand in one
// braced list without a narrowing error.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

class DetectArtefactKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(DetectArtefactKindTest, DecidesFromTheFirstBytes) {
  const KindCase& c = GetParam();
  Result<ArtefactKind> kind = DetectArtefactKind(c.bytes);
  if (c.expected) {
    ASSERT_TRUE(kind.ok()) << c.label << ": " << kind.message();
    EXPECT_EQ(*kind, *c.expected) << c.label;
  } else {
    ASSERT_FALSE(kind.ok()) << c.label;
    EXPECT_EQ(kind.message(), "invalid updater binary format") << c.label;
  }
}

// Rows come in pairs around each length limit. The compound file signature needs all eight bytes,
// so seven are refused, and the same holds for the spanning marker with the local header after it.
// MZ is enough with two bytes, while PK needs two more that match in order.
INSTANTIATE_TEST_SUITE_P(
    Table, DetectArtefactKindTest,
    ::testing::Values(
        KindCase{"local file header", Bytes({'P', 'K', 3, 4}), ArtefactKind::kZip},
        KindCase{"empty archive", Bytes({'P', 'K', 5, 6, 0, 0}), ArtefactKind::kZip},
        KindCase{"spanned archive", Bytes({'P', 'K', 7, 8}), ArtefactKind::kZip},
        KindCase{"spanning marker", Bytes({'P', 'K', '0', '0', 'P', 'K', 3, 4, 9}), ArtefactKind::kZip},
        KindCase{"spanning marker cut short", Bytes({'P', 'K', '0', '0', 'P', 'K', 3}), std::nullopt},
        KindCase{"PK and one byte", Bytes({'P', 'K', 3}), std::nullopt},
        KindCase{"PK with other bytes", Bytes({'P', 'K', 1, 2}), std::nullopt},
        KindCase{"PK with swapped bytes", Bytes({'P', 'K', 4, 3}), std::nullopt},
        KindCase{"MZ alone", Bytes({'M', 'Z'}), ArtefactKind::kExecutable},
        KindCase{"MZ and anything", Bytes({'M', 'Z', 0xFF, 0}), ArtefactKind::kExecutable},
        KindCase{"lower-case mz", Bytes({'m', 'z', 0x90, 0}), std::nullopt},
        KindCase{"compound file", Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}), ArtefactKind::kMsiPackage},
        KindCase{"compound file and more", Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0x3E, 0}),
                 ArtefactKind::kMsiPackage},
        KindCase{"compound file cut short", Bytes({0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A}), std::nullopt},
        KindCase{"nothing", Bytes({}), std::nullopt}, KindCase{"one byte", Bytes({'M'}), std::nullopt},
        KindCase{"AppImage (ELF)", Bytes({0x7F, 'E', 'L', 'F', 2, 1, 1, 0}), std::nullopt},
        KindCase{"Debian package", Bytes({'!', '<', 'a', 'r', 'c', 'h', '>', '\n'}), std::nullopt},
        KindCase{"gzip tarball", Bytes({0x1F, 0x8B, 8, 0}), std::nullopt},
        KindCase{"shell script", Bytes({'#', '!', '/', 'b', 'i', 'n'}), std::nullopt}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
      std::string name;
      // Characters GoogleTest does not accept become underscores, so "AppImage (ELF)" turns into
      // "AppImage__ELF_". Labels must still differ after this, because duplicate test names are
      // rejected.
      for (const char* p = info.param.label; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
}  // namespace orvane::updater
