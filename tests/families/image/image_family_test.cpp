/*
 * Sends JSON commands to the image and resources modules and checks the answers, mostly by their
 * exact text. Both modules share one set of resource tables: "new" stores an image and answers
 * with its id, "rgba" and "size" read it back by that id, and "close" from the other module
 * releases it. Ids are looked up relative to the caller, so the web view and window labels passed
 * to Call decide what an id can reach. Commands that would decode an image are refused and store
 * nothing.
 */
#include "families/image/image_family.h"

#include <gtest/gtest.h>

#include "families/image/image.h"
#include "families/image/resources_family.h"
#include "tests/testing/bridge/family_call.h"

namespace orvane::families {
namespace {

using host::Resource;
using host::ResourceId;
using host::ResourceTables;
using nlohmann::json;
using testing::Call;

// Adds nothing to its base, so only its type tells it from an image.
class OtherResource : public Resource {};

class ImageFamilyTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are initialised in this order, and both modules are built
  // from it.
  std::shared_ptr<ResourceTables> tables = std::make_shared<ResourceTables>();
  bridge::CommandModule images = families::ImageFamily(tables);
  bridge::CommandModule resources = families::ResourcesFamily(tables);

  // Gives the id of the stored image. A refused "new" is recorded as a failure and gives 0, and
  // the test goes on.
  ResourceId NewImage(const std::string& body, const std::string& webview = "main") {
    auto answer = Call(images, "new", json::parse(body), webview);
    EXPECT_TRUE(answer.ok) << answer.data;
    return answer.ok ? answer.value().get<ResourceId>() : 0;
  }
};

TEST_F(ImageFamilyTest, NewRgbaAndSize) {
  ResourceId rid = NewImage(R"({"rgba":[255,0,0,255,0,255,0,128],"width":2,"height":1})");
  auto rgba = Call(images, "rgba", json{{"rid", rid}});
  ASSERT_TRUE(rgba.ok) << rgba.data;
  // Pixels are compared as text, which fixes the reply's exact form; the size below is compared as
  // parsed JSON, where key order and spacing don't matter.
  EXPECT_EQ(rgba.data, "[255,0,0,255,0,255,0,128]");
  auto size = Call(images, "size", json{{"rid", rid}});
  ASSERT_TRUE(size.ok) << size.data;
  EXPECT_EQ(size.value(), json::parse(R"({"width":2,"height":1})"));
}

// A 3x3 image would need 36 bytes. Three are accepted, so code that uses the pixels later has to
// check the count itself.
TEST_F(ImageFamilyTest, NewDoesNotCheckTheByteCount) {
  ResourceId rid = NewImage(R"({"rgba":[1,2,3],"width":3,"height":3})");
  auto size = Call(images, "size", json{{"rid", rid}});
  EXPECT_EQ(size.value(), json::parse(R"({"width":3,"height":3})"));
}

TEST_F(ImageFamilyTest, TwoImagesTwoIds) {
  ResourceId a = NewImage(R"({"rgba":[],"width":0,"height":0})");
  ResourceId b = NewImage(R"({"rgba":[],"width":0,"height":0})");
  EXPECT_NE(a, b);
  // Being different is not enough: a table that simply counts up would fail here.
  EXPECT_NE(b, a + 1);
}

TEST_F(ImageFamilyTest, ArgumentFaults) {
  // The numbers sit just outside each range: 256 and -1 for a byte, 4294967296 (2 to the 32nd) for
  // a u32. Indexes in the texts count from 0, so the 256 in [1,256] is at index 1. Fractions are a
  // wrong type, not a wrong value.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"rgba":[1,256],"width":1,"height":1})",
       "invalid args `rgba` for command `new`: invalid value: integer `256`, expected u8 at index 1"},
      {R"({"rgba":[1,-1],"width":1,"height":1})",
       "invalid args `rgba` for command `new`: invalid value: integer `-1`, expected u8 at index 1"},
      {R"({"rgba":[0.5],"width":1,"height":1})",
       "invalid args `rgba` for command `new`: invalid type: floating point `0.5`, expected u8 at index 0"},
      {R"({"rgba":{},"width":1,"height":1})",
       "invalid args `rgba` for command `new`: invalid type: map, expected a sequence"},
      {R"({"rgba":[],"width":4294967296,"height":1})",
       "invalid args `width` for command `new`: invalid value: integer `4294967296`, expected u32"},
      {R"({"rgba":[],"width":1.5,"height":1})",
       "invalid args `width` for command `new`: invalid type: floating point `1.5`, expected u32"},
      {R"({"rgba":[],"width":1})", "invalid args `height` for command `new`: missing required key height"},
  };
  for (const auto& [body, expected] : cases) {
    auto answer = Call(images, "new", json::parse(body));
    EXPECT_FALSE(answer.ok) << body;
    EXPECT_EQ(answer.data, expected) << body;
  }
  EXPECT_EQ(tables->Webview("main")->size(), 0u);  // nothing half-made is kept

  // An id written as a string is not converted, even when it holds a valid number.
  auto rid_text = Call(images, "rgba", json{{"rid", "1"}});
  EXPECT_EQ(rid_text.data, "invalid args `rid` for command `rgba`: invalid type: string \"1\", expected u32");
}

TEST_F(ImageFamilyTest, BadIds) {
  // This image is real, but it is stored under "other", so the calls below must not reach it.
  ResourceId rid = NewImage(R"({"rgba":[1,2,3,4],"width":1,"height":1})", "other");
  ResourceId menu_like = tables->Webview("main")->Add(std::make_shared<OtherResource>());
  for (ResourceId id : {rid, menu_like}) {  // another web view's image; an object of another kind
    for (const char* command : {"rgba", "size"}) {
      auto answer = Call(images, command, json{{"rid", id}});
      EXPECT_FALSE(answer.ok);
      // Both cases get the same text as an id that was already closed, so the caller can't learn
      // that the object exists elsewhere or has another kind.
      EXPECT_EQ(answer.data, "The resource id " + std::to_string(id) + " is invalid.");
    }
  }
}

TEST_F(ImageFamilyTest, DecodingIsRefused) {
  auto bytes = Call(images, "from_bytes", json::parse(R"({"bytes":[137,80,78,71]})"));
  EXPECT_FALSE(bytes.ok);
  EXPECT_EQ(bytes.data, families::kImageFromBytesRefusal);
  auto path = Call(images, "from_path", json::parse(R"({"path":"C:\\icon.png"})"));
  EXPECT_FALSE(path.ok);
  EXPECT_EQ(path.data, families::kImageFromPathRefusal);
  // Arguments are checked before the refusal: without a path the caller hears about the missing
  // key, not about decoding.
  auto missing = Call(images, "from_path", json::object());
  EXPECT_EQ(missing.data, "invalid args `path` for command `from_path`: missing required key path");
  EXPECT_EQ(tables->Webview("main")->size(), 0u);
}

TEST_F(ImageFamilyTest, CloseReleasesOnce) {
  ResourceId rid = NewImage(R"({"rgba":[1,2,3,4],"width":1,"height":1})");
  auto closed = Call(resources, "close", json{{"rid", rid}});
  ASSERT_TRUE(closed.ok) << closed.data;
  EXPECT_EQ(closed.data, "null");
  // The first close removed the id, so closing again and reading the pixels both fail as for an
  // unknown id.
  auto again = Call(resources, "close", json{{"rid", rid}});
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.data, "The resource id " + std::to_string(rid) + " is invalid.");
  auto rgba = Call(images, "rgba", json{{"rid", rid}});
  EXPECT_EQ(rgba.data, "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST_F(ImageFamilyTest, CloseLooksInTheWebviewThenItsWindowThenTheApplication) {
  auto counting = [](int& count) {
    // Counts its Close calls in the test's own variable, so the count can still be read after the
    // table has let the object go.
    struct Counting : Resource {
      int* count;
      explicit Counting(int* c) : count(c) {}
      void Close() override { ++*count; }
    };
    return std::make_shared<Counting>(&count);
  };
  int in_window = 0, in_app = 0, in_other_window = 0;
  ResourceId window_rid = tables->Window("main-window")->Add(counting(in_window));
  ResourceId app_rid = tables->Application()->Add(counting(in_app));
  // Belongs to a window that is not the caller's, so the search from web view to window to
  // application must miss it and its Close must not run.
  ResourceId elsewhere = tables->Window("second")->Add(counting(in_other_window));

  EXPECT_TRUE(Call(resources, "close", json{{"rid", window_rid}}, "main", "main-window").ok);
  EXPECT_TRUE(Call(resources, "close", json{{"rid", app_rid}}, "main", "main-window").ok);
  auto other = Call(resources, "close", json{{"rid", elsewhere}}, "main", "main-window");
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(in_window, 1);
  EXPECT_EQ(in_app, 1);
  EXPECT_EQ(in_other_window, 0);

  // A negative id fails as an argument, before any table is searched.
  auto no_rid = Call(resources, "close", json{{"rid", -5}});
  EXPECT_EQ(no_rid.data, "invalid args `rid` for command `close`: invalid value: integer `-5`, expected u32");
  // A command name the module lacks is reported as not handled, which is different from a handled
  // call that failed.
  EXPECT_FALSE(Call(resources, "open", json::object()).handled);
}

}  // namespace
}  // namespace orvane::families
