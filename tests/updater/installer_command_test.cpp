/*
 * Pins down the command lines that start a downloaded installer, from the escaping of one argument
 * up to the finished program and parameter texts. The argument lists for the executable installer
 * and for msiexec are compared element by element; BuildInstallerCommand is then checked for the
 * program it picks and for the same elements joined by blanks. Quoting has to be in place before
 * that join, since an unquoted blank splits an element when the text is read again. The rule
 * depends on the place: process arguments go to the executable installer unquoted, LAUNCHAPPARGS
 * doubles its quotes, and the package path uses backslashes before inner quotes.
 */
#include "updater/installer_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/windows_cmdline.h"

namespace orvane::updater {
namespace {

using Args = std::vector<std::string>;

// The escaped text is what stands inside the outer quotes of LAUNCHAPPARGS="...", which is why a
// quote that should survive the first reading is already doubled here.
struct EscapeCase {
  const char* argument;
  const char* escaped;
};

class LaunchAppArgumentTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(LaunchAppArgumentTest, EscapesOneProcessArgument) {
  // The brackets in the failure text make an empty argument or a trailing blank visible.
  EXPECT_EQ(EscapeLaunchAppArgument(GetParam().argument), GetParam().escaped)
      << "argument: [" << GetParam().argument << "]";
}

// A blank, a double quote or an entirely empty argument triggers escaping. The text is wrapped in
// doubled quotes and each inner quote becomes four, because it is read twice: ""say """"hi""""""
// is first halved to "say ""hi""", which then reads as say "hi". An argument that starts with -
// and has an = keeps everything up to the first = outside the quotes, so -x= has an empty value
// and stays bare, while a wholly empty argument needs """" to survive as an argument.
INSTANTIATE_TEST_SUITE_P(Table, LaunchAppArgumentTest,
                         ::testing::Values(EscapeCase{"", R"("""")"}, EscapeCase{"--tab", "--tab"},
                                           EscapeCase{"tab\tseparated", "tab\tseparated"},  // tabs do not count
                                           EscapeCase{R"(C:\path\file)", R"(C:\path\file)"},
                                           EscapeCase{"two words", R"(""two words"")"},
                                           EscapeCase{"--name=a b", R"(--name=""a b"")"},
                                           EscapeCase{"--name=a=b c", R"(--name=""a=b c"")"},  // split at the first =
                                           EscapeCase{"-x=", "-x="},                           // nothing to escape
                                           EscapeCase{"-x= ", R"(-x="" "")"},
                                           EscapeCase{"name=a b", R"(""name=a b"")"},  // no leading -: whole argument
                                           EscapeCase{"--flag with blank", R"(""--flag with blank"")"},  // no =
                                           EscapeCase{R"(say "hi")", R"(""say """"hi"""""")"},
                                           EscapeCase{R"(")", R"("""""""")"},  // 2 + 4 + 2
                                           EscapeCase{R"(--q="x")", R"(--q=""""""x"""""")"},
                                           // Invalid UTF-8 is read as text first: each bad byte becomes U+FFFD.
                                           EscapeCase{"bad\xFF", "bad\xEF\xBF\xBD"},
                                           EscapeCase{"a \xC3", "\"\"a \xEF\xBF\xBD\"\""}));

// One outer pair of quotes holds all arguments, joined by single blanks. For {"", "x"} that is the
// opening quote, four quotes for the empty argument, then " x" and the closing quote, hence five
// quotes in a row. With no arguments the property is still written, with an empty value.
TEST(LaunchAppArgsPropertyTest, JoinsEscapedArgumentsInQuotes) {
  EXPECT_EQ(LaunchAppArgsProperty({}), R"(LAUNCHAPPARGS="")");
  EXPECT_EQ(LaunchAppArgsProperty({"--tab", "two words"}), R"(LAUNCHAPPARGS="--tab ""two words""")");
  EXPECT_EQ(LaunchAppArgsProperty({"", "x"}), R"(LAUNCHAPPARGS=""""" x")");
}

struct ArgumentsCase {
  const char* label;
  InstallMode mode;
  Args installer_args;
  Args nsis;
  Args msi;  // with the package path P and the process arguments --tab, --name=a b
};

class InstallModeArgumentsTest : public ::testing::TestWithParam<ArgumentsCase> {};

// Both lists come from the same inputs but place the installer arguments differently: last for the
// executable installer, after the process arguments, and between /promptrestart and the two
// properties for msiexec. They are passed as given in both, so "LOG=1 2" gets no quotes. Mode
// basicUi adds no switch of its own for the executable installer, whose list then starts at
// /UPDATE.
TEST_P(InstallModeArgumentsTest, BuildsBothInstallerCommandLines) {
  const ArgumentsCase& c = GetParam();
  const Args process = {"--tab", "--name=a b"};
  EXPECT_EQ(NsisArguments(c.mode, process, c.installer_args), c.nsis) << c.label;
  EXPECT_EQ(WindowsInstallerArguments(c.mode, "P", process, c.installer_args), c.msi) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstallModeArgumentsTest,
    ::testing::Values(ArgumentsCase{"passive",
                                    InstallMode::kPassive,
                                    {},
                                    {"/P", "/R", "/UPDATE", "/ARGS", "--tab", "--name=a b"},
                                    {"/i", "P", "/passive", "/promptrestart", "AUTOLAUNCHAPP=True",
                                     R"(LAUNCHAPPARGS="--tab --name=""a b""")"}},
                      ArgumentsCase{"basicUi",
                                    InstallMode::kBasicUi,
                                    {},
                                    {"/UPDATE", "/ARGS", "--tab", "--name=a b"},
                                    {"/i", "P", "/qb+", "/promptrestart", "AUTOLAUNCHAPP=True",
                                     R"(LAUNCHAPPARGS="--tab --name=""a b""")"}},
                      ArgumentsCase{"quiet",
                                    InstallMode::kQuiet,
                                    {},
                                    {"/S", "/R", "/UPDATE", "/ARGS", "--tab", "--name=a b"},
                                    {"/i", "P", "/quiet", "/promptrestart", "AUTOLAUNCHAPP=True",
                                     R"(LAUNCHAPPARGS="--tab --name=""a b""")"}},
                      ArgumentsCase{"passive with installer arguments",
                                    InstallMode::kPassive,
                                    {"/D=C:\\Apps", "LOG=1 2"},
                                    {"/P", "/R", "/UPDATE", "/ARGS", "--tab", "--name=a b", "/D=C:\\Apps", "LOG=1 2"},
                                    {"/i", "P", "/passive", "/promptrestart", "/D=C:\\Apps", "LOG=1 2",
                                     "AUTOLAUNCHAPP=True", R"(LAUNCHAPPARGS="--tab --name=""a b""")"}},
                      ArgumentsCase{"basicUi with installer arguments",
                                    InstallMode::kBasicUi,
                                    {"/NCRC"},
                                    {"/UPDATE", "/ARGS", "--tab", "--name=a b", "/NCRC"},
                                    {"/i", "P", "/qb+", "/promptrestart", "/NCRC", "AUTOLAUNCHAPP=True",
                                     R"(LAUNCHAPPARGS="--tab --name=""a b""")"}},
                      ArgumentsCase{"quiet with installer arguments",
                                    InstallMode::kQuiet,
                                    {"/NCRC", "/x"},
                                    {"/S", "/R", "/UPDATE", "/ARGS", "--tab", "--name=a b", "/NCRC", "/x"},
                                    {"/i", "P", "/quiet", "/promptrestart", "/NCRC", "/x", "AUTOLAUNCHAPP=True",
                                     R"(LAUNCHAPPARGS="--tab --name=""a b""")"}}));

// The examples of the hand-off: mode passive, arguments --tab and "two words".
TEST(BuildInstallerCommandTest, GivesTheDocumentedParameterTexts) {
  // Relies on the default settings meaning passive mode without installer arguments; another
  // default would change the expected /P /R and /passive below.
  const WindowsInstallSettings passive;
  const Args process = {"--tab", "two words"};

  InstallerCommand nsis =
      BuildInstallerCommand(InstallerKind::kNsis, R"(C:\Temp\Orvane-1.4.0-updater-aB3dE9\Orvane-1.4.0-installer.exe)",
                            passive, process, std::string(R"(C:\Windows)"));
  // The executable installer is itself the program, so the system root passed in leaves no trace
  // in the result.
  EXPECT_EQ(nsis.program, R"(C:\Temp\Orvane-1.4.0-updater-aB3dE9\Orvane-1.4.0-installer.exe)");
  // The blank inside "two words" is no longer distinguishable from the joining blanks.
  EXPECT_EQ(nsis.parameters, "/P /R /UPDATE /ARGS --tab two words");

  const std::string package = R"(C:\Temp\Orvane-1.4.0-updater-aB3dE9\Orvane-1.4.0-installer.msi)";
  InstallerCommand msi =
      BuildInstallerCommand(InstallerKind::kWindowsInstaller, package, passive, process, std::string(R"(C:\Windows)"));
  // Here the program is msiexec and the package moves into the parameters, after /i. This path has
  // no blank or quote, so it stays unquoted.
  EXPECT_EQ(msi.program, R"(C:\Windows\System32\msiexec.exe)");
  EXPECT_EQ(msi.parameters,
            "/i " + package + R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="--tab ""two words""")");

  // Without process arguments LAUNCHAPPARGS="" still closes the list, and a missing system root
  // does not affect the parameters.
  InstallerCommand bare = BuildInstallerCommand(InstallerKind::kWindowsInstaller, package, passive, {}, std::nullopt);
  EXPECT_EQ(bare.parameters, "/i " + package + R"( /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")");
}

// The system root is used only if present and valid UTF-8. The lone byte 0xFF in the last case is
// not, so the result is the bare name msiexec.exe, the same as for no value, and finding the
// program is left to the search path.
TEST(MsiexecProgramTest, TakesSystemRootWhenItIsText) {
  EXPECT_EQ(MsiexecProgram(std::string(R"(C:\Windows)")), R"(C:\Windows\System32\msiexec.exe)");
  EXPECT_EQ(MsiexecProgram(std::string(R"(D:\WIN)")), R"(D:\WIN\System32\msiexec.exe)");
  EXPECT_EQ(MsiexecProgram(std::nullopt), "msiexec.exe");
  EXPECT_EQ(MsiexecProgram(std::string("C:\\Win\xFF")), "msiexec.exe");
}

// The package path after /i is quoted when it would otherwise fall apart into
// several arguments; everything else in the list is as before.
struct PackagePathCase {
  const char* path;
  // The list element expected right after /i, including any quotes added to the path.
  const char* element;
};

class PackagePathTest : public ::testing::TestWithParam<PackagePathCase> {};

// Checks the path twice: as the quoted list element, and after the whole parameter text has been
// split again, where the original path must come back as one argument.
TEST_P(PackagePathTest, ReachesMsiexecAsOneArgument) {
  const std::string path = GetParam().path;
  const Args args = WindowsInstallerArguments(InstallMode::kPassive, path, {"--tab"}, {});
  // Stops before args[1] is read from a list that is too short.
  ASSERT_GE(args.size(), 2u);
  EXPECT_EQ(args[1], GetParam().element);

  // The empty braces for the settings again stand for passive mode with no installer arguments,
  // which the expected /passive depends on.
  InstallerCommand command = BuildInstallerCommand(InstallerKind::kWindowsInstaller, path, {}, {"--tab"}, std::nullopt);
  // Splitting removes the quotes that only group, so LAUNCHAPPARGS="--tab" reads back as
  // LAUNCHAPPARGS=--tab.
  const Args read_back = windows_cmdline::SplitArguments(command.parameters);
  EXPECT_EQ(read_back, (Args{"/i", path, "/passive", "/promptrestart", "AUTOLAUNCHAPP=True", "LAUNCHAPPARGS=--tab"}));
}

// A blank or a double quote in the path brings the outer quotes; plain paths stay untouched, with
// backslashes or slashes. An inner quote becomes \" here, not a doubled quote as in LAUNCHAPPARGS,
// and the backslashes between folders are not doubled.
INSTANTIATE_TEST_SUITE_P(
    Table, PackagePathTest,
    ::testing::Values(PackagePathCase{R"(C:\Temp\Orvane-1.4.0-updater-x\Orvane-1.4.0-installer.msi)",
                                      R"(C:\Temp\Orvane-1.4.0-updater-x\Orvane-1.4.0-installer.msi)"},
                      PackagePathCase{R"(C:\Users\Ada Lovelace\AppData\Local\Temp\O-updater-x\O-installer.msi)",
                                      R"("C:\Users\Ada Lovelace\AppData\Local\Temp\O-updater-x\O-installer.msi")"},
                      PackagePathCase{"/tmp/with \"quote\"/O-installer.msi",
                                      R"("/tmp/with \"quote\"/O-installer.msi")"},
                      PackagePathCase{"/tmp/plain/O-installer.msi", "/tmp/plain/O-installer.msi"}));

}  // namespace
}  // namespace orvane::updater
