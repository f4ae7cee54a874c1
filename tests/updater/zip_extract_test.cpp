#include "updater/zip_extract.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/testing/install_fixtures.h"
#include "tests/testing/zip_builder.h"
#include "updater/install.h"
#include "updater/installer_files.h"

namespace orvane::updater {
namespace {

using orvane::testing::BuildZip;
using orvane::testing::ReadWholeFile;
using orvane::testing::ScopedEnvVariable;
using orvane::testing::ScratchFolder;
using orvane::testing::ZipEntry;
namespace fs = std::filesystem;

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every test works in a temporary folder of its own: the working folder is
// made in there, and anything written outside it would show up in there too.
class ZipInstallerTest : public ::testing::Test {
 protected:
  ZipInstallerTest() : temp_env_("TMPDIR", temp_ / "tmp"), windows_temp_env_("TMP", temp_ / "tmp") {
    fs::create_directory(temp_ / "tmp");
  }

  Result<PreparedInstaller> Prepare(const std::vector<ZipEntry>& entries) {
    return PrepareInstaller(BuildZip(entries), "Orvane", "1.4.0");
  }

  // The one working folder made in the temporary folder.
  std::string WorkingFolder() {
    // EXPECT is used because ASSERT macros cannot return from a function with a result. A test
    // that made no folder therefore goes on with an empty path instead of calling front() on an
    // empty list.
    std::vector<std::string> made = Listing(temp_ / "tmp");
    EXPECT_EQ(made.size(), 1u);
    return made.empty() ? "" : temp_ / ("tmp/" + made.front());
  }

  ScratchFolder temp_;
  ScopedEnvVariable temp_env_;
  ScopedEnvVariable windows_temp_env_;  // the temporary folder on Windows
};

TEST_F(ZipInstallerTest, UnpacksTheArchiveAndTakesTheTopLevelInstaller) {
  Result<PreparedInstaller> prepared = Prepare({
      ZipEntry::Directory("docs/"),
      ZipEntry::File("docs/readme.txt", "read me"),
      ZipEntry::File("docs/inner.exe", "not this one"),
      ZipEntry::File("Orvane_1.4.0_x64-setup.exe", "#!/bin/sh\nexit 0\n", 0755),
  });
  ASSERT_TRUE(prepared.ok()) << prepared.message();
  EXPECT_EQ(prepared->kind, InstallerKind::kNsis);
  // Compared as paths: Windows spells the same folder with either slash.
  EXPECT_EQ(fs::path(prepared->working_folder), fs::path(WorkingFolder()));
  EXPECT_EQ(fs::path(prepared->path), fs::path(prepared->working_folder) / "Orvane_1.4.0_x64-setup.exe");
  EXPECT_EQ(ReadWholeFile(prepared->working_folder + "/docs/readme.txt"), "read me");
  EXPECT_EQ(ReadWholeFile(prepared->path), "#!/bin/sh\nexit 0\n");
}

TEST_F(ZipInstallerTest, KeepsTheArchivesLinksAndModes) {
  Result<PreparedInstaller> prepared = Prepare({
      ZipEntry::Directory("docs/"),
      ZipEntry::File("Orvane_1.4.0_x64-setup.exe", "#!/bin/sh\nexit 0\n", 0755),
      ZipEntry::Symlink("docs/latest", "../Orvane_1.4.0_x64-setup.exe"),
  });
  ASSERT_TRUE(prepared.ok()) << prepared.message();
  EXPECT_EQ(ReadWholeFile(prepared->working_folder + "/docs/latest"), "#!/bin/sh\nexit 0\n");
  struct stat st {};
  ASSERT_EQ(::stat(prepared->path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "the installer keeps its executable bit";
}

TEST_F(ZipInstallerTest, TakesAPackageAsWindowsInstaller) {
  Result<PreparedInstaller> prepared = Prepare({ZipEntry::File("Orvane_1.4.0_x64_en-US.msi", "package")});
  ASSERT_TRUE(prepared.ok()) << prepared.message();
  EXPECT_EQ(prepared->kind, InstallerKind::kWindowsInstaller);
  EXPECT_EQ(fs::path(prepared->path).filename(), "Orvane_1.4.0_x64_en-US.msi");
}

TEST_F(ZipInstallerTest, WithBothKindsTakesWhicheverTheFolderListsFirst) {
  Result<PreparedInstaller> prepared = Prepare({
      ZipEntry::File("Orvane-setup.exe", "exe"),
      ZipEntry::File("Orvane.msi", "msi"),
      ZipEntry::File("notes.txt", "notes"),
  });
  ASSERT_TRUE(prepared.ok()) << prepared.message();
  std::string first;
  for (const auto& entry : fs::directory_iterator(prepared->working_folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".exe" || ext == ".msi") {
      first = entry.path().string();
      break;
    }
  }
  EXPECT_EQ(prepared->path, first);
  EXPECT_EQ(prepared->kind,
            fs::path(first).extension() == ".exe" ? InstallerKind::kNsis : InstallerKind::kWindowsInstaller);
}

struct NotFoundCase {
  const char* label;
  std::vector<ZipEntry> entries;
};

// Takes the scratch folder and Prepare from the fixture and the table row from WithParamInterface.
class ZipWithoutInstallerTest : public ZipInstallerTest, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(ZipWithoutInstallerTest, FailsWithTheNotFoundText) {
  Result<PreparedInstaller> prepared = Prepare(GetParam().entries);
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.message(), "binary for the current target not found in the archive");
  // The archive was unpacked all the same; the folder stays for inspection.
  EXPECT_FALSE(Listing(WorkingFolder()).empty());
}

// The extension must be lower case and belong to a regular file at the top level. A name such as
// .exe is all stem to std::filesystem and has no extension, and setup.exe.txt has the extension
// .txt. The labels become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ZipWithoutInstallerTest,
    ::testing::Values(NotFoundCase{"installer_in_sub_folder_only",
                                   {ZipEntry::Directory("bin/"), ZipEntry::File("bin/setup.exe", "x")}},
                      NotFoundCase{"upper_case_extension", {ZipEntry::File("setup.EXE", "x")}},
                      NotFoundCase{"mixed_case_package", {ZipEntry::File("Orvane.Msi", "x")}},
                      NotFoundCase{"hidden_name_only", {ZipEntry::File(".exe", "x")}},
                      NotFoundCase{"folder_named_like_an_installer",
                                   {ZipEntry::Directory("setup.exe/"), ZipEntry::File("setup.exe/readme", "x")}},
                      NotFoundCase{"other_files", {ZipEntry::File("setup.exe.txt", "x"), ZipEntry::File("exe", "x")}}),
    [](const ::testing::TestParamInfo<NotFoundCase>& info) { return std::string(info.param.label); });

// Unsafe archives: refused with a message, nothing written outside the working
// folder, and the working folder left empty.
struct UnsafeCase {
  const char* label;
  std::vector<ZipEntry> entries;
  // Compared as a whole, so rows for links also fix the entry name and target that the text
  // quotes.
  const char* message;
};

class UnsafeZipTest : public ZipInstallerTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeZipTest, IsRefusedAndLeavesNothingBehind) {
  Result<PreparedInstaller> prepared = Prepare(GetParam().entries);
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.message(), GetParam().message);
  // The checks cover each level an entry could climb to from the working folder, which lies at
  // root/tmp/folder. ../evil.exe would appear in tmp, ../../evil.exe in the scratch root and
  // ../../../evil.exe beside that root. The folder itself must be empty even when a valid entry
  // such as setup.exe comes before the refused one.
  const std::string folder = WorkingFolder();
  EXPECT_EQ(Listing(folder), std::vector<std::string>{});
  // Outside: the scratch root holds only the temporary folder, which holds only the working folder.
  EXPECT_EQ(Listing(temp_.path()), std::vector<std::string>{"tmp"});
  EXPECT_EQ(Listing(temp_ / "tmp").size(), 1u);
  EXPECT_FALSE(fs::exists(fs::path(temp_.path()).parent_path() / "evil.exe"));
}

// Link targets are judged from the folder holding the link: a/up goes up once to the working
// folder and a second time out of it. The target here/.. looks harmless as text, but here is a
// link to the folder itself, so the step up leaves it. In the last row the alias link stays
// inside, yet writing a file through it is still refused.
INSTANTIATE_TEST_SUITE_P(
    Table, UnsafeZipTest,
    ::testing::Values(
        UnsafeCase{"dot_dot_entry",
                   {ZipEntry::File("setup.exe", "x"), ZipEntry::File("../evil.exe", "evil")},
                   "Path contains '..'"},
        UnsafeCase{"dot_dot_inside_entry", {ZipEntry::File("a/../../evil.exe", "evil")}, "Path contains '..'"},
        UnsafeCase{"deep_dot_dot_entry", {ZipEntry::File("../../../evil.exe", "evil")}, "Path contains '..'"},
        UnsafeCase{"absolute_entry", {ZipEntry::File("/tmp/evil.exe", "evil")}, "Path is absolute"},
        UnsafeCase{"absolute_link",
                   {ZipEntry::Symlink("setup.exe", "/etc/passwd")},
                   "symbolic link points outside the extraction folder: setup.exe -> /etc/passwd"},
        UnsafeCase{"link_climbing_out",
                   {ZipEntry::Symlink("up", "..")},
                   "symbolic link points outside the extraction folder: up -> .."},
        UnsafeCase{"nested_link_climbing_out",
                   {ZipEntry::Directory("a/"), ZipEntry::Symlink("a/up", "../../evil.exe")},
                   "symbolic link points outside the extraction folder: a/up -> ../../evil.exe"},
        UnsafeCase{"link_climbing_after_a_name",
                   {ZipEntry::Symlink("here", "."), ZipEntry::Symlink("out", "here/..")},
                   "symbolic link points outside the extraction folder: out -> here/.."},
        UnsafeCase{
            "entry_through_a_link",
            {ZipEntry::Directory("real/"), ZipEntry::Symlink("alias", "real"), ZipEntry::File("alias/setup.exe", "x")},
            "Cannot extract through symlink alias/setup.exe"}),
    [](const ::testing::TestParamInfo<UnsafeCase>& info) { return std::string(info.param.label); });

TEST_F(ZipInstallerTest, RefusesALinkToAFolderOutsideEvenWhenNothingFollowsIt) {
  // Beside the temporary folder, not in it: the working folder is the only thing in there.
  const fs::path outside = temp_ / "outside";
  fs::create_directory(outside);
  Result<PreparedInstaller> prepared =
      Prepare({ZipEntry::File("setup.exe", "x"), ZipEntry::Symlink("escape", outside.string())});
  ASSERT_FALSE(prepared.ok());
  EXPECT_FALSE(fs::is_symlink(WorkingFolder() + "/escape"));
}

// A small archive that unpacks to more than the limit for its size (64 MiB for
// anything below 640 KiB) is stopped: it would fill the disk.
TEST_F(ZipInstallerTest, RefusesAnArchiveThatUnpacksBeyondItsLimit) {
  // One byte more than 64 MiB, the smallest total that breaks the limit. Zeros compress so well
  // that the archive itself stays small.
  const std::vector<std::uint8_t> bomb =
      BuildZip({ZipEntry::File("setup.exe", "x"), ZipEntry::Zeros("padding.bin", (64u << 20) + 1)});
  // Keeps the case meaningful: the limit grows with the archive, so a larger one could be allowed
  // more than 64 MiB and the expected text would no longer hold.
  ASSERT_LT(bomb.size(), 640u * 1024);
  Result<PreparedInstaller> prepared = PrepareInstaller(bomb, "Orvane", "1.4.0");
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.message(), "archive unpacks to more than 67108864 bytes");
  EXPECT_EQ(Listing(WorkingFolder()), std::vector<std::string>{});
}

// Rewrites the uncompressed size of an archive's first entry wherever the archive
// records it: local header (offset 22), data descriptor (offset 12 after its
// signature) and central directory (offset 24).
void AnnounceUncompressedSize(std::vector<std::uint8_t>& zip, std::uint32_t size) {
  struct Record {
    std::uint8_t signature[4];
    // Counted from the first byte of the signature.
    std::size_t size_offset;
  };
  for (const Record& record :
       {Record{{'P', 'K', 3, 4}, 22}, Record{{'P', 'K', 7, 8}, 12}, Record{{'P', 'K', 1, 2}, 24}}) {
    // The search starts at the front and stops at the first match, which is why only the first
    // entry's records change. ASSERT_NE returns from this helper alone, not from the calling test.
    auto at = std::search(zip.begin(), zip.end(), std::begin(record.signature), std::end(record.signature));
    ASSERT_NE(at, zip.end());
    const std::size_t field = static_cast<std::size_t>(at - zip.begin()) + record.size_offset;
    // Zip fields are little-endian: 1000 is 0x3E8 and is stored as E8 03 00 00.
    for (int i = 0; i < 4; ++i) zip[field + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
}

// The sizes an archive announces can lie either way. Data beyond the announced
// size is counted as it is written; a file with less data than announced is
// still made as long as announced, so the announced size counts. The limit
// holds both ways.
TEST_F(ZipInstallerTest, CountsTheLargerOfTheDataAndTheAnnouncedSize) {
  struct Lie {
    const char* label;
    std::vector<ZipEntry> entries;  // the first entry announces `announced` bytes
    std::uint32_t announced;
    ExtractionLimits limits;
  };
  // The first row announces 1000 bytes, well under the 1 MiB limit, but holds 4 MiB, so only
  // counting written data stops it. The second holds 16 + 600 = 616 bytes, under its limit of
  // 1000, but announces 600 + 600 = 1200, so only counting announced sizes stops it.
  const std::vector<Lie> lies = {
      {"data beyond the announced size", {ZipEntry::Zeros("setup.exe", 4u << 20)}, 1000, {10, 1u << 20}},
      {"announced beyond the data", {ZipEntry::Zeros("a.bin", 16), ZipEntry::Zeros("setup.exe", 600)}, 600, {10, 1000}},
  };
  for (const Lie& lie : lies) {
    std::vector<std::uint8_t> zip = BuildZip(lie.entries);
    AnnounceUncompressedSize(zip, lie.announced);
    ScratchFolder folder;
    Status status = ExtractZip(zip, folder.path(), lie.limits);
    ASSERT_FALSE(status.ok()) << lie.label;
    EXPECT_EQ(status.message(), "archive unpacks to more than " + std::to_string(lie.limits.max_total_bytes) + " bytes")
        << lie.label;
    // Whatever was written before the limit was reached has to be gone again.
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{}) << lie.label;
  }
}

TEST_F(ZipInstallerTest, RefusesAnArchiveWithTooManyEntries) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 6; ++i) entries.push_back(ZipEntry::File("f" + std::to_string(i) + ".txt", "x"));
  ScratchFolder folder;
  // Six tiny files against a limit of five, with ample room in bytes, so the entry count is the
  // only possible reason to refuse.
  Status status = ExtractZip(BuildZip(entries), folder.path(), ExtractionLimits{5, 1u << 20});
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "archive has more than 5 entries");
  EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{});

  // Exactly five entries pass, so the limit is inclusive. The same folder can be used again
  // because the refused attempt left it empty.
  entries.pop_back();
  EXPECT_TRUE(ExtractZip(BuildZip(entries), folder.path(), ExtractionLimits{5, 1u << 20}).ok());
}

TEST(ExtractionLimitsTest, ScaleWithTheArchiveWithinBounds) {
  // An empty archive gets the lower bound of 64 MiB.
  EXPECT_EQ(LimitsForArchive(0).max_total_bytes, 64u << 20);
  // Between the bounds the limit is a hundred times the archive size: 10 MiB allows 1000 MiB.
  EXPECT_EQ(LimitsForArchive(10u << 20).max_total_bytes, 1000u << 20);
  // A hundredfold of 1 GiB would be 100 GiB, so the upper bound of 4 GiB applies. That value does
  // not fit in 32 bits, hence the 64-bit literal.
  EXPECT_EQ(LimitsForArchive(std::size_t{1} << 30).max_total_bytes, std::uint64_t{4} << 30);
  EXPECT_EQ(LimitsForArchive(1).max_entries, 10000u);
}

TEST_F(ZipInstallerTest, PassesOnTheReadersMessageForDamagedArchives) {
  std::vector<std::uint8_t> zip = BuildZip({ZipEntry::File("setup.exe", std::string(5000, 'x'))});
  struct Damage {
    const char* label;
    std::vector<std::uint8_t> bytes;
  };
  // Half the archive is cut off, and with it the end record that closes a zip file.
  std::vector<std::uint8_t> truncated(zip.begin(), zip.begin() + static_cast<long>(zip.size() / 2));
  // Starts with a valid local header signature, so it looks like a zip until the fields after it
  // are read.
  std::vector<std::uint8_t> garbage = {'P', 'K', 3, 4, 0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3};
  for (const Damage& damage : {Damage{"truncated", truncated}, Damage{"garbage", garbage}}) {
    ScratchFolder folder;
    Status status = ExtractZip(damage.bytes, folder.path(), LimitsForArchive(damage.bytes.size()));
    ASSERT_FALSE(status.ok()) << damage.label;
    // The wording comes from the archive reader, so the test asks only that there is some.
    EXPECT_FALSE(status.message().empty()) << damage.label;
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{}) << damage.label;
  }
}

TEST(ExtractZipTest, LeavesTheProcessCurrentDirectoryAlone) {
  // The current directory is shared by the whole process; changing it during extraction would
  // redirect relative paths used elsewhere.
  const fs::path before = fs::current_path();
  ScratchFolder folder;
  ASSERT_TRUE(ExtractZip(BuildZip({ZipEntry::File("a.exe", "x")}), folder.path(), LimitsForArchive(1)).ok());
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_TRUE(fs::exists(folder / "a.exe"));
  // Catches an entry name resolved against the current directory instead of the target folder.
  EXPECT_FALSE(fs::exists(before / "a.exe"));
}

// Archives are made on every system: a link target that is absolute or climbs
// out in Windows' spelling (a drive letter, a share, backslashes) is refused on
// every platform. (The reader on Windows turns the backslashes of the target it
// names into slashes, so only the link's own name is compared.)
TEST(ExtractZipTest, RefusesWindowsSpellingsOfOutside) {
  struct Case {
    std::vector<ZipEntry> entries;
    std::string link;
  };
  for (const Case& c : {
           Case{{ZipEntry::Symlink("escape", "C:\\Windows\\System32")}, "escape"},
           Case{{ZipEntry::Symlink("share", "\\\\server\\share")}, "share"},
           Case{{ZipEntry::Directory("a/"), ZipEntry::Symlink("a/up", "..\\..\\evil.exe")}, "a/up"},
       }) {
    ScratchFolder folder;
    Status status = ExtractZip(BuildZip(c.entries), folder.path(), LimitsForArchive(1));
    ASSERT_FALSE(status.ok()) << c.link;
    EXPECT_TRUE(status.message().starts_with("symbolic link points outside the extraction folder: " + c.link + " -> "))
        << status.message();
    EXPECT_EQ(Listing(folder.path()), std::vector<std::string>{}) << c.link;
  }
}

}  // namespace
}  // namespace orvane::updater
