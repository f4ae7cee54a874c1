// Menu texts: mnemonic notation, predefined items, the about message.
#include <gtest/gtest.h>

#include "families/menu/mnemonic.h"
#include "families/menu/predefined.h"

namespace orvane::families::menu {
namespace {

// A single & turns into an underscore and a doubled && into a literal ampersand. An underscore
// already in the text is doubled so that it cannot be read as a mark, which is why "snake_case"
// comes back as "snake__case". An & with nothing after it marks no letter and stays as it is.
TEST(MnemonicTest, WindowsMarksBecomeUnderscores) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"&File", "_File"},         {"Cu&t", "Cu_t"}, {"Save && Quit", "Save & Quit"}, {"snake_case", "snake__case"},
      {"Trailing&", "Trailing&"}, {"", ""},         {"No marks", "No marks"},
  };
  for (const auto& [windows, underscored] : cases) EXPECT_EQ(UnderscoreMnemonics(windows), underscored) << windows;
}

TEST(PredefinedTest, WrittenAsNamesAndAboutAsAnObject) {
  auto copy = ReadPredefinedItem("Copy");
  ASSERT_TRUE(copy.ok()) << copy.message();
  EXPECT_EQ(copy->item.kind, PredefinedKind::kCopy);
  EXPECT_EQ(PredefinedDefaultText(PredefinedKind::kCopy), "&Copy");
  EXPECT_EQ(PredefinedDefaultText(PredefinedKind::kQuit), "&Exit");
  EXPECT_EQ(PredefinedDefaultText(PredefinedKind::kFullscreen), "Toggle Full Screen");

  // The icon needs four rgba numbers here, one pixel of 1 x 1 times four channels. It comes back
  // in about_icon, beside the item, and not inside the about record.
  auto about = ReadPredefinedItem(nlohmann::json::parse(
      R"({"About": {"name": "Orvane", "authors": ["A", "B"], "icon": {"rgba": [1,2,3,4], "width": 1, "height": 1}}})"));
  ASSERT_TRUE(about.ok()) << about.message();
  EXPECT_EQ(about->item.kind, PredefinedKind::kAbout);
  EXPECT_EQ(about->item.about.name, "Orvane");
  EXPECT_TRUE(about->about_icon.has_value());
  // A null value is accepted, so an about item can be asked for without giving details.
  EXPECT_TRUE(ReadPredefinedItem(nlohmann::json::parse(R"({"About": null})")).ok());

  // The texts are compared whole. The object form belongs to `About` alone, so {"Copy": null}
  // fails as a map even though "Copy" is a valid name. Faults inside `About` carry the path of
  // members that leads to them.
  const std::vector<std::pair<std::string, std::string>> faults = {
      {R"("Paste2")",
       "unknown variant `Paste2`, expected one of `Separator`, `Copy`, `Cut`, `Paste`, `SelectAll`, "
       "`Undo`, `Redo`, `Minimize`, `Maximize`, `Fullscreen`, `Hide`, `HideOthers`, `ShowAll`, "
       "`CloseWindow`, `Quit`, `About`, `Services`"},
      {"5", "invalid type: integer `5`, expected a predefined item name or an object with the member `About`"},
      {R"({"Copy": null})", "invalid type: map, expected a predefined item name or an object with the member `About`"},
      {R"({"About": {"authors": "me"}})", "`About`: `authors`: invalid type: string \"me\", expected a sequence"},
      {R"({"About": {"name": 1}})", "`About`: `name`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& [text, expected] : faults) {
    auto read = ReadPredefinedItem(nlohmann::json::parse(text));
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.message(), expected) << text;
  }
}

TEST(AboutMessageTest, OneLinePerPresentMember) {
  AboutRecord about;
  about.name = "Orvane";
  about.version = "1.3.0";
  about.authors = std::vector<std::string>{"Ada", "Linus"};
  about.license = "MIT";
  about.website = "https://orvane.test";
  about.copyright = "(c) Orvane";
  AboutMessage message = ComposeAboutMessage(about);
  EXPECT_EQ(message.title, "About Orvane");
  EXPECT_EQ(message.text,
            "Name: Orvane\n\tVersion: 1.3.0\n\tAuthors: Ada, Linus\n\tLicense: MIT\n\tWebsite: https://orvane.test\n"
            "\n(c) Orvane");

  AboutRecord version_only;
  version_only.version = "2.0";
  message = ComposeAboutMessage(version_only);
  EXPECT_EQ(message.title, "About");
  // The tab belongs to the version line itself, so it stays even when that line comes first.
  EXPECT_EQ(message.text, "\tVersion: 2.0");
}

}  // namespace
}  // namespace orvane::families::menu
