// The menu family against a recording backend: objects in the calling web
// view's table, menus and their items, window and application menus,
// activation through channels, and the texts of every refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "families/image/image.h"
#include "tests/testing/families/menu_fixture.h"

namespace orvane::families::menu {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// New answers a pair [rid, id], while `get`, `items` and `remove_at` describe an item as a triple
// [rid, id, kind]. That is why the tests read index 0 for the rid, 1 for the id and 2 for the
// kind. Ok hands back the answer of a command that must succeed, Fails the text of one that must
// be refused.
class MenuFamilyTest : public testing::MenuFixture {};

TEST_F(MenuFamilyTest, AnItemWithoutIdGetsOneAndGetFindsIt) {
  json menu = New("Menu");
  json item = New("MenuItem", {{"text", "Open"}});
  ASSERT_TRUE(item[1].is_string());
  const std::string id = item[1];
  EXPECT_FALSE(id.empty());
  EXPECT_NE(New("MenuItem")[1], id);  // each made-up id is new

  // An existing object goes into a menu by reference, as a pair [rid, kind]. The menu then holds
  // that same object and not a copy, which the text lookup below relies on.
  Ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{item[0], "MenuItem"}}}});
  json found = Ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", id}});
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[1], id);
  EXPECT_EQ(found[2], "MenuItem");
  // The rid handed out names the same object.
  EXPECT_EQ(Ok("text", {{"rid", found[0]}, {"kind", "MenuItem"}}), "Open");
  // An id that no item has is an ordinary answer of null, not a refusal, so a page can probe for
  // an item without handling an error.
  EXPECT_EQ(Ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "nothing"}}), nullptr);
}

TEST_F(MenuFamilyTest, GetLooksIntoSubmenus) {
  // A payload inside `items` needs no kind: one that has `items` of its own becomes a submenu.
  // This builds the menu, a File submenu and the item "deep" inside it from a single call.
  json menu =
      New("Menu",
          {{"items", json::array({{{"text", "File"}, {"items", json::array({{{"id", "deep"}, {"text", "Deep"}}})}}})}});
  // The search starts at the menu but the match sits one level below its direct items, so a lookup
  // that only read the top level would answer null here.
  json found = Ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "deep"}});
  EXPECT_EQ(found[2], "MenuItem");
}

TEST_F(MenuFamilyTest, ItemsOfANewMenuIsEmpty) {
  json menu = New("Menu");
  // An empty menu answers an empty array and not null, so a page can loop over the result without
  // a check of its own.
  EXPECT_EQ(Ok("items", {{"rid", menu[0]}, {"kind", "Menu"}}), json::array());
  json submenu = New("Submenu", {{"text", "File"}});
  EXPECT_EQ(Ok("items", {{"rid", submenu[0]}, {"kind", "Submenu"}}), json::array());
}

TEST_F(MenuFamilyTest, AppendPrependInsertRemoveKeepTheOrder) {
  json menu = New("Menu");
  json a = New("MenuItem", {{"id", "a"}});
  json b = New("Check", {{"id", "b"}});
  json c = New("Predefined", {{"id", "c"}, {"item", "Copy"}});
  // The list grows to [a] here, then to [b, a] by the prepend.
  Ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{a[0], "MenuItem"}}}});
  Ok("prepend", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{b[0], "Check"}}}});
  // Two forms are mixed in one list. nlohmann::json turns a braced list into an object only if
  // each element is a pair that starts with a string, so {c[0], "Predefined"} stays an array, a
  // reference, while {{"id", "d"}} becomes an object, a payload for a new item.
  Ok("insert", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{c[0], "Predefined"}, {{"id", "d"}}}}, {"position", 1}});
  // Asks the family again on each call, so every use sees the order after the latest command and
  // not a stored list.
  auto ids = [&] {
    std::vector<std::string> out;
    for (const json& item : Ok("items", {{"rid", menu[0]}, {"kind", "Menu"}})) out.push_back(item[1]);
    return out;
  };
  // Inserting c and d at position 1 of [b, a] puts them between the two and keeps their own order:
  // b, c, d, a.
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "c", "d", "a"}));

  Ok("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", {c[0], "Predefined"}}});
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "d", "a"}));
  // The first remove took c out of the menu but left its object in the table. The second therefore
  // gets past the rid lookup and fails on membership, with a text that differs from the one for a
  // bad rid.
  EXPECT_EQ(Fails("remove", {{"rid", menu[0]}, {"kind", "Menu"}, {"item", {c[0], "Predefined"}}}),
            "menu error: This menu item is not a child of this `Menu` or `Submenu`");

  // Position 1 of [b, d, a] is d. The answer describes the item taken out, which shows that a
  // payload with nothing but an id was made as a plain MenuItem.
  json removed = Ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 1}});
  EXPECT_EQ(removed[1], "d");
  EXPECT_EQ(removed[2], "MenuItem");
  EXPECT_EQ(ids(), (std::vector<std::string>{"b", "a"}));
  // The position is checked even though there is nothing to insert: 3 is more than the 2 items
  // left, so an empty list does not turn the call into a silent success.
  EXPECT_EQ(Fails("insert", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", json::array()}, {"position", 3}}),
            "menu error: position 3 is past the end of the 2 items");
}

TEST_F(MenuFamilyTest, RemoveAtPastTheEndIsNull) {
  json menu = New("Menu", {{"items", json::array({{{"text", "Only"}}})}});
  // With one item the only position in use is 0, so 1 is just past the end. Unlike `insert`,
  // `remove_at` answers null for it and does not fail.
  EXPECT_EQ(Ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 1}}), nullptr);
  // 4294967296 is 2^32. Cut down to 32 bits it would become 0 and take out the only item, so the
  // position has to keep its full width; the size check below would notice the loss.
  EXPECT_EQ(Ok("remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 4294967296}}), nullptr);
  EXPECT_EQ(Ok("items", {{"rid", menu[0]}, {"kind", "Menu"}}).size(), 1u);
}

TEST_F(MenuFamilyTest, IsCheckedOnAPlainItemIsTheBadIdText) {
  json item = New("MenuItem");
  const std::uint32_t rid = item[0];
  // `is_checked` takes no kind, so the object itself decides. A rid that belongs to a plain item
  // gets the same text as a rid that does not exist.
  EXPECT_EQ(Fails("is_checked", {{"rid", rid}}), "The resource id " + std::to_string(rid) + " is invalid.");
  json check = New("Check", {{"checked", true}});
  EXPECT_EQ(Ok("is_checked", {{"rid", check[0]}}), true);
  Ok("set_checked", {{"rid", check[0]}, {"checked", false}});
  EXPECT_EQ(Ok("is_checked", {{"rid", check[0]}}), false);
}

TEST_F(MenuFamilyTest, KindsMustMatchTheObjectAndTheCommand) {
  json menu = New("Menu");
  json item = New("MenuItem", {{"text", "x"}});
  json predefined = New("Predefined", {{"item", "Separator"}});
  // Builds the expected refusal from the [rid, id] pair that New answered. Each mismatch below
  // must give this one text, whether the kind sent is wrong for the object or the object is wrong
  // for the command.
  auto bad = [](const json& pair) {
    return "The resource id " + std::to_string(pair[0].get<std::uint32_t>()) + " is invalid.";
  };
  EXPECT_EQ(Fails("text", {{"rid", item[0]}, {"kind", "Check"}}), bad(item));      // another kind
  EXPECT_EQ(Fails("text", {{"rid", menu[0]}, {"kind", "Menu"}}), bad(menu));       // a menu has no text
  EXPECT_EQ(Fails("items", {{"rid", item[0]}, {"kind", "MenuItem"}}), bad(item));  // an item has no items
  // The kind is right for this object, but a predefined item takes no accelerator from a page, so
  // the command refuses it as if the rid were unknown.
  EXPECT_EQ(Fails("set_accelerator", {{"rid", predefined[0]}, {"kind", "Predefined"}, {"accelerator", "F1"}}),
            bad(predefined));
  // Only a Menu can be a window's menu. The command has no kind argument and has to look at the
  // object behind the rid.
  EXPECT_EQ(Fails("set_as_window_menu", {{"rid", item[0]}, {"window", nullptr}}), bad(item));
  EXPECT_EQ(Fails("text", {{"rid", 12345}, {"kind", "MenuItem"}}), "The resource id 12345 is invalid.");
  // An image's rid is not a menu object.
  host::ResourceId image = tables->Webview("main")->Add(std::make_shared<Image>(std::vector<std::uint8_t>(4), 1, 1));
  EXPECT_EQ(Fails("items", {{"rid", image}, {"kind", "Menu"}}),
            "The resource id " + std::to_string(image) + " is invalid.");
  // Objects live in the calling web view's table only.
  auto elsewhere = orvane::testing::Call(family, "text", json{{"rid", item[0]}, {"kind", "MenuItem"}}, "other");
  // The call came from the web view "other". The item is still there for "main", but rids are
  // looked up per web view, so the answer is the one for a number that was not handed out.
  EXPECT_EQ(elsewhere.data, bad(item));
}

TEST_F(MenuFamilyTest, TextsEnabledAndPredefinedTexts) {
  json item = New("MenuItem", {{"text", "&Open"}, {"enabled", false}});
  EXPECT_EQ(Ok("text", {{"rid", item[0]}, {"kind", "MenuItem"}}), "&Open");
  EXPECT_EQ(Ok("is_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}}), false);
  // Both setters change the object behind the rid, so the getters that follow must see the new
  // values through the same rid. The item starts with `enabled` false to make the change visible.
  Ok("set_text", {{"rid", item[0]}, {"kind", "MenuItem"}, {"text", "Close"}});
  Ok("set_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}, {"enabled", true}});
  EXPECT_EQ(Ok("text", {{"rid", item[0]}, {"kind", "MenuItem"}}), "Close");
  EXPECT_EQ(Ok("is_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}}), true);

  // Without a text of its own a predefined item gets a default one, here "&Copy". A text sent by
  // the page, like "Leave" for Quit below, replaces the default.
  json copy = New("Predefined", {{"item", "Copy"}});
  EXPECT_EQ(Ok("text", {{"rid", copy[0]}, {"kind", "Predefined"}}), "&Copy");
  json quit = New("Predefined", {{"item", "Quit"}, {"text", "Leave"}});
  EXPECT_EQ(Ok("text", {{"rid", quit[0]}, {"kind", "Predefined"}}), "Leave");
  // About is written as an object with one key, whose value holds the details to show. Null is
  // accepted there and means that no details were given.
  json about = New("Predefined", {{"item", {{"About", nullptr}}}});
  EXPECT_EQ(Ok("text", {{"rid", about[0]}, {"kind", "Predefined"}}), "&About");
}

TEST_F(MenuFamilyTest, IconsAreCheckedAgainstTheirSize) {
  // 35 bytes leave a remainder of 3 when divided by 4. A 3x3 image needs 36, so the size would not
  // match either, but the refusal shows that the division by 4 is checked first.
  std::vector<int> bytes35(35, 255);
  json icon = {{"rgba", bytes35}, {"width", 3}, {"height", 3}};
  // The same icon is sent through `new` and then through `set_icon`, since both ways in must check
  // the data and give the same text.
  EXPECT_EQ(Fails("new", {{"kind", "Icon"}, {"options", {{"icon", icon}}}, {"handler", Channel(1)}}),
            "The length of the `rgba` argument (35) isn't divisible by 4, making it impossible to interpret as 32bpp "
            "RGBA pixels.");
  json item = New("Icon", {{"text", "Print"}});
  EXPECT_EQ(Fails("set_icon", {{"rid", item[0]}, {"kind", "Icon"}, {"icon", icon}}),
            "The length of the `rgba` argument (35) isn't divisible by 4, making it impossible to interpret as 32bpp "
            "RGBA pixels.");
  // An image held by rid, with too few pixels for its size.
  host::ResourceId image = tables->Webview("main")->Add(std::make_shared<Image>(std::vector<std::uint8_t>(32), 3, 3));
  // 32 bytes divide by 4 and make 8 pixels, so the first check passes and the second one compares
  // them with 3 * 3 = 9. An image held in the table goes through the same checks as data sent with
  // the call.
  EXPECT_EQ(Fails("set_icon", {{"rid", item[0]}, {"kind", "Icon"}, {"icon", image}}),
            "The specified dimensions (3x3) don't match the number of pixels supplied by the `rgba` argument (8). "
            "For those dimensions, the expected pixel count is 9.");
  // A string is told apart from image data and refused as a file path, with a text of its own and
  // no attempt to read the file.
  EXPECT_EQ(Fails("set_icon", {{"rid", item[0]}, {"kind", "Icon"}, {"icon", "icon.png"}}),
            "expected RGBA image data, found a file path");
  // From here on the backend refuses to make icons. The data sent next is a valid single pixel, 4
  // bytes for 1x1, so it passes the family's own checks and the only error left is the backend's,
  // which must reach the page unchanged.
  backend->icon_error = "OS error when instantiating the icon: refused";
  EXPECT_EQ(
      Fails("set_icon",
            {{"rid", item[0]}, {"kind", "Icon"}, {"icon", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}}}),
      "OS error when instantiating the icon: refused");
  // Has to be reset first, because the same call as above is now expected to succeed.
  backend->icon_error.clear();
  Ok("set_icon", {{"rid", item[0]}, {"kind", "Icon"}, {"icon", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}}});
  // Null is a valid value for `icon`, unlike the file path above, and needs no size to go with it.
  Ok("set_icon", {{"rid", item[0]}, {"kind", "Icon"}, {"icon", nullptr}});
}

TEST_F(MenuFamilyTest, CreateDefaultHasFourSubmenusWithTheWindowAndHelpIds) {
  json menu = Ok("create_default", json::object());
  // `items` answers the submenus in their order in the menu, which the checks by index below
  // depend on.
  json submenus = Ok("items", {{"rid", menu[0]}, {"kind", "Menu"}});
  ASSERT_EQ(submenus.size(), 4u);
  std::vector<std::string> texts;
  for (const json& submenu : submenus) {
    EXPECT_EQ(submenu[2], "Submenu");
    // The triple from `items` carries no text, so each submenu is asked for it through the rid
    // that came with the answer.
    texts.push_back(Ok("text", {{"rid", submenu[0]}, {"kind", "Submenu"}}));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"File", "Edit", "Window", "Help"}));
  // These two ids are fixed, while an item without an id is given a made-up one. Code that looks
  // for the Window or Help submenu by id depends on the exact strings.
  EXPECT_EQ(submenus[2][1], "__bridge_window_menu__");
  EXPECT_EQ(submenus[3][1], "__bridge_help_menu__");

  // Its About item names the package.
  Ok("set_as_window_menu", {{"rid", menu[0]}, {"window", nullptr}});
  // The path counts from 0 at each level: {3, 0} is the fourth submenu, Help, and its first entry.
  // The bar has an entry to find only because the menu was set on the window first.
  const MenuEntryView* about = backend->BarEntry("main", {3, 0});
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->predefined, PredefinedKind::kAbout);
  // Activating About goes to the backend as a message to show. The menu's creation sent no name or
  // version, so both come from the package details the family was given.
  about->activate("main");
  ASSERT_EQ(backend->messages.size(), 1u);
  EXPECT_EQ(backend->messages[0].title, "About Orvane");
  EXPECT_EQ(backend->messages[0].text, "Name: Orvane\n\tVersion: 1.3.0");
}

TEST_F(MenuFamilyTest, AWindowMenuSendsTheActivatedItemsIdThroughItsChannel) {
  // Each item brings its own channel, 41 for "go" and 42 for "grid". That makes it possible to
  // tell whose handler ran. The key `checked` is what makes "grid" a check item.
  json menu = New(
      "Menu", {{"items",
                json::array({
                    {{"id", "go"}, {"text", "&Go"}, {"handler", Channel(41)}, {"accelerator", "Ctrl+G"}},
                    {{"text", "&View"},
                     {"items",
                      json::array({{{"id", "grid"}, {"text", "Grid"}, {"checked", false}, {"handler", Channel(42)}}})}},
                })}});
  // A null window means the window of the calling web view, here "main". The answer is null
  // because that window had no menu before.
  EXPECT_EQ(Ok("set_as_window_menu", {{"rid", menu[0]}, {"window", nullptr}}), nullptr);
  const MenuEntryView* go = backend->BarEntry("main", {0});
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->text, "&Go");
  EXPECT_EQ(go->accelerator_text, "Ctrl+G");
  ASSERT_TRUE(go->activate);
  // This is what the platform side does when the user picks the entry. The entry carries a ready
  // function, so the backend needs to know nothing about rids or channels.
  go->activate("main");
  ASSERT_EQ(Delivered(41).size(), 1u);
  // The message is the item's id, written as a script that calls the callback with the channel's
  // number. The index is 0 because this is the first message on channel 41.
  EXPECT_EQ(Delivered(41)[0], "window.__BRIDGE_INTERNALS__.runCallback(41, { message: \"go\", index: 0 })");

  // A check item flips its mark first, and the bar shows it.
  backend->BarEntry("main", {1, 0})->activate("main");
  ASSERT_EQ(Delivered(42).size(), 1u);
  EXPECT_THAT(Delivered(42)[0], HasSubstr("\"grid\""));
  // The entry is looked up again after the activation, so this reads the bar as it is now shown:
  // `checked` went from false to true.
  EXPECT_TRUE(backend->BarEntry("main", {1, 0})->checked);
  // "grid" came from a payload, so the page has no rid for it yet. `get` hands one out, and asking
  // through it shows that the object and the bar agree on the mark.
  json grid = Ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "grid"}});
  EXPECT_EQ(Ok("is_checked", {{"rid", grid[0]}}), true);
  // Submenus themselves have nothing to run.
  EXPECT_FALSE(backend->BarEntry("main", {1})->activate);
}

TEST_F(MenuFamilyTest, TheBarFollowsChangesOfItsObjectsOnly) {
  json item = New("MenuItem", {{"text", "Before"}});
  json menu = New("Menu");
  Ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{item[0], "MenuItem"}}}});
  // From this call on the item is part of a shown bar. The commands that follow address only the
  // item or the menu, and the bar must change without being set again.
  Ok("set_as_window_menu", {{"rid", menu[0]}, {"window", "main"}});
  Ok("set_text", {{"rid", item[0]}, {"kind", "MenuItem"}, {"text", "After"}});
  EXPECT_EQ(backend->BarEntry("main", {0})->text, "After");
  Ok("set_enabled", {{"rid", item[0]}, {"kind", "MenuItem"}, {"enabled", false}});
  EXPECT_FALSE(backend->BarEntry("main", {0})->enabled);
  // The key is read by one name and shown by another: "PageDown" in the request becomes "PgDn" in
  // the text next to the item.
  Ok("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Alt+PageDown"}});
  EXPECT_EQ(backend->BarEntry("main", {0})->accelerator_text, "Alt+PgDn");
  // Null takes the accelerator away, so the entry must end up without one and not keep the last
  // value.
  Ok("set_accelerator", {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", nullptr}});
  EXPECT_FALSE(backend->BarEntry("main", {0})->accelerator.has_value());
  // A change to the menu's list must reach the bar too, not just a change to one of its items.
  Ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", json::array({{{"text", "Second"}}})}});
  EXPECT_EQ(backend->BarEntry("main", {1})->text, "Second");

  // The count is taken after the shown menu has settled. Creating an item and renaming it while it
  // is in no menu must leave it as it is.
  const int updates = backend->bar_updates;
  json loose = New("MenuItem", {{"text", "Loose"}});
  Ok("set_text", {{"rid", loose[0]}, {"kind", "MenuItem"}, {"text", "Still loose"}});
  EXPECT_EQ(backend->bar_updates, updates);  // not in any bar: nothing shown again
}

TEST_F(MenuFamilyTest, WindowAndApplicationMenusReturnThePreviousOne) {
  // The backend reports these two as the existing windows. This comes before the application menu
  // is set, since that menu is put on the windows that are there.
  backend->windows = {"main", "second"};
  json first = New("Menu", {{"id", "first"}});
  json second = New("Menu", {{"id", "second"}});
  json app = New("Menu", {{"id", "app"}});

  // Null, because there was no application menu before this one.
  EXPECT_EQ(Ok("set_as_app_menu", {{"rid", app[0]}}), nullptr);
  EXPECT_TRUE(backend->bars.contains("main") && backend->bars.contains("second"));  // shown by every window

  json previous = Ok("set_as_window_menu", {{"rid", first[0]}, {"window", nullptr}});
  ASSERT_EQ(previous.size(), 2u);
  EXPECT_EQ(previous[1], "app");  // the window showed the application menu
  // Naming the window gives the same target as the null above, so the menu replaced here is
  // "first".
  previous = Ok("set_as_window_menu", {{"rid", second[0]}, {"window", "main"}});
  EXPECT_EQ(previous[1], "first");
  EXPECT_EQ(Ok("items", {{"rid", previous[0]}, {"kind", "Menu"}}), json::array());  // a usable rid

  // The answer is the previous application menu, "app", even though "main" now shows the menu
  // "second" of its own. The two kinds of menu are remembered apart, and "first" can be used again
  // after it was replaced.
  json again = Ok("set_as_app_menu", {{"rid", first[0]}});
  EXPECT_EQ(again[1], "app");
  // The rid is valid and "other" is not among the backend's windows, so only the window can be the
  // reason for this refusal. `popup` below gives the same text.
  EXPECT_EQ(Fails("set_as_window_menu", {{"rid", first[0]}, {"window", "other"}}), "window not found");
  EXPECT_EQ(Fails("popup", {{"rid", first[0]}, {"kind", "Menu"}, {"window", "other"}, {"at", nullptr}}),
            "window not found");
}

TEST_F(MenuFamilyTest, PopupAtAPositionOrTheCursor) {
  json menu = New("Menu", {{"items", json::array({{{"text", "Cut"}, {"id", "cut"}, {"handler", Channel(7)}}})}});
  // A null window is the calling one, and a null position leaves the place to the cursor. The
  // third call omits `window` altogether, which must be accepted as well.
  Ok("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"window", nullptr}, {"at", nullptr}});
  Ok("popup",
     {{"rid", menu[0]}, {"kind", "Menu"}, {"window", "main"}, {"at", {{"Logical", {{"x", 10.5}, {"y", 20}}}}}});
  Ok("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"Physical", {{"x", -3}, {"y", 40}}}}}});
  ASSERT_EQ(backend->popups.size(), 3u);
  EXPECT_EQ(backend->popups[0].window, "main");
  EXPECT_FALSE(backend->popups[0].at);
  // Logical positions may have fractions. Physical ones are whole numbers but may be negative, as
  // -3 below. The `physical` flag tells the backend which of the two units it was given.
  EXPECT_EQ(backend->popups[1].at->x, 10.5);
  EXPECT_FALSE(backend->popups[1].at->physical);
  EXPECT_EQ(backend->popups[2].at->x, -3);
  EXPECT_TRUE(backend->popups[2].at->physical);
  // Entries of a popup carry the same kind of function as those of a bar, so picking "Cut" reaches
  // channel 7.
  backend->popups[0].menu[0].activate("main");
  EXPECT_EQ(Delivered(7).size(), 1u);
}

TEST_F(MenuFamilyTest, PredefinedItemsRunTheirOwnActions) {
  // A payload with the key `item` makes a predefined entry. None of the four has a handler, so
  // what happens on activation depends on the kind alone.
  json menu = New("Menu", {{"items", json::array({{{"item", "Copy"}},
                                                  {{"item", "Separator"}},
                                                  {{"item", "Quit"}},
                                                  {{"item", {{"About", {{"name", "Demo"}, {"version", "9"}}}}}}})}});
  Ok("set_as_window_menu", {{"rid", menu[0]}, {"window", nullptr}});
  const MenuView& bar = backend->bars.at("main");
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_EQ(bar[0].text, "&Copy");
  EXPECT_EQ(bar[0].accelerator_text, "Ctrl+C");
  EXPECT_FALSE(bar[0].accelerator.has_value());  // shown, left to the web view
  // A separator has no function to run, so a backend must test `activate` before calling it.
  EXPECT_FALSE(bar[1].activate);
  // Copy is passed on to the backend as its kind, Quit asks the application to exit, and About
  // shows a message. The three take different ways out, which is why each is checked against its
  // own record.
  bar[0].activate("main");
  ASSERT_EQ(backend->predefined.size(), 1u);
  EXPECT_EQ(backend->predefined[0].first, PredefinedKind::kCopy);
  bar[2].activate("main");
  EXPECT_EQ(exit_requests, 1);
  bar[3].activate("main");
  ASSERT_EQ(backend->messages.size(), 1u);
  // The name sent in the About details, "Demo", takes the place of the package's name.
  EXPECT_EQ(backend->messages[0].title, "About Demo");
}

TEST_F(MenuFamilyTest, ObjectsCannotContainThemselvesOrAMenu) {
  json outer = New("Submenu", {{"text", "Outer"}});
  json inner = New("Submenu", {{"text", "Inner"}});
  // Outer now holds inner, which is allowed. It sets up the first refusal: adding outer to inner
  // would close the ring outer, inner, outer, and a walk through the items would not end.
  Ok("append", {{"rid", outer[0]}, {"kind", "Submenu"}, {"items", {{inner[0], "Submenu"}}}});
  const std::string cycle = "menu error: a `Submenu` cannot be an item of itself or of one of its own items";
  EXPECT_EQ(Fails("append", {{"rid", inner[0]}, {"kind", "Submenu"}, {"items", {{outer[0], "Submenu"}}}}), cycle);
  // The shortest ring, a submenu added to itself, gets the same text as the longer one.
  EXPECT_EQ(Fails("append", {{"rid", outer[0]}, {"kind", "Submenu"}, {"items", {{outer[0], "Submenu"}}}}), cycle);
  json menu = New("Menu");
  // A Menu can only be the top of a tree. It is refused as an item even though it is empty and no
  // ring could arise.
  EXPECT_EQ(Fails("append", {{"rid", outer[0]}, {"kind", "Submenu"}, {"items", {{menu[0], "Menu"}}}}),
            "menu error: a `Menu` cannot be an item of a `Menu` or `Submenu`");
  // The same item twice in one menu is allowed.
  json item = New("MenuItem");
  Ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{item[0], "MenuItem"}, {item[0], "MenuItem"}}}});
  // Both places count, so an item is not identified by its rid alone within a menu: one object can
  // stand at several positions.
  EXPECT_EQ(Ok("items", {{"rid", menu[0]}, {"kind", "Menu"}}).size(), 2u);
}

TEST_F(MenuFamilyTest, NestingIsBoundedFromAboveAndBelow) {
  // Built top-down: each new submenu goes into the deepest one so far.
  json root = New("Menu");
  json parent = root;
  // The kind has to be sent with the rid and must match the object. The first parent is the Menu,
  // while those after it are submenus.
  std::string parent_kind = "Menu";
  std::string refusal;
  // The Menu is level 1, so the first submenu is level 2. Levels up to 32 are accepted and 33 is
  // refused. The bound of 40 only ends the loop if no refusal comes.
  for (int level = 2; level <= 40 && refusal.empty(); ++level) {
    json submenu = New("Submenu", {{"text", "level"}});
    // Each step adds an empty submenu, so the depth of what is added is 1 throughout. The limit
    // can only be noticed by also counting the levels above the parent.
    auto answer = Call("append", {{"rid", parent[0]}, {"kind", parent_kind}, {"items", {{submenu[0], "Submenu"}}}});
    if (!answer.ok) {
      refusal = answer.data;
      EXPECT_EQ(level, 33);
    }
    parent = submenu;
    parent_kind = "Submenu";
  }
  EXPECT_EQ(refusal, "menu error: menus nested deeper than 32 levels are not supported");

  // Nested payloads deeper than the limit are refused while decoding.
  json payload = {{"text", "leaf"}};
  // Wraps the leaf in 40 submenus, well past the limit of 32. Here the whole depth arrives in one
  // call, so it has to be stopped while the payload is read.
  for (int i = 0; i < 40; ++i) payload = {{"text", "s"}, {"items", json::array({payload})}};
  EXPECT_THAT(
      Fails("new", {{"kind", "Menu"}, {"options", {{"items", json::array({payload})}}}, {"handler", Channel(1)}}),
      HasSubstr("items nested deeper than 32 levels"));
}

TEST_F(MenuFamilyTest, SharedSubmenusOnManyPathsStayCheap) {
  // Two submenus per level, each holding both of the level below: 2^30 paths.
  std::vector<json> below = {New("Submenu", {{"text", "a"}}), New("Submenu", {{"text", "b"}})};
  // Each round makes two submenus, so 30 rounds leave only 62 objects. They form 31 levels, and
  // the menu on top makes 32, the deepest nesting allowed. One level more would be refused.
  for (int level = 0; level < 30; ++level) {
    std::vector<json> above = {New("Submenu", {{"text", "a"}}), New("Submenu", {{"text", "b"}})};
    for (const json& s : above) {
      // Each append has to check for rings and depth. A check that followed each path would double
      // its work with every round, so this loop ends in good time only if shared submenus are not
      // walked again for each path.
      Ok("append",
         {{"rid", s[0]}, {"kind", "Submenu"}, {"items", {{below[0][0], "Submenu"}, {below[1][0], "Submenu"}}}});
    }
    below = above;
  }
  json menu = New("Menu");
  Ok("append", {{"rid", menu[0]}, {"kind", "Menu"}, {"items", {{below[0][0], "Submenu"}}}});
  Ok("set_as_window_menu", {{"rid", menu[0]}, {"window", nullptr}});
  // What is shown is cut off instead of growing with the paths.
  std::function<int(const MenuView&)> count = [&](const MenuView& view) {
    // Counts the entries as shown, where a submenu reached on two paths counts twice. This is the
    // number that would explode without a limit.
    int n = 0;
    for (const auto& entry : view) n += 1 + count(entry.items);
    return n;
  };
  EXPECT_LE(count(backend->bars.at("main")), 10000);
  // An id that is not there is the worst case, since the search cannot stop early. It has to visit
  // each shared submenu about once, not once per path.
  EXPECT_EQ(Ok("get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "none"}}), nullptr);
}

TEST_F(MenuFamilyTest, NsappCommandsAnswerNullAndChangeNothing) {
  json submenu = New("Submenu", {{"text", "Window"}});
  const int updates = backend->bar_updates;
  // Both commands take a valid rid and answer null. The bar count taken before must not move.
  EXPECT_EQ(Ok("set_as_windows_menu_for_nsapp", {{"rid", submenu[0]}}), nullptr);
  EXPECT_EQ(Ok("set_as_help_menu_for_nsapp", {{"rid", submenu[0]}}), nullptr);
  EXPECT_EQ(backend->bar_updates, updates);
  // The arguments are still decoded although the commands change nothing, so a rid of the wrong
  // type is refused as in other commands.
  EXPECT_EQ(Fails("set_as_help_menu_for_nsapp", {{"rid", "x"}}),
            "invalid args `rid` for command `set_as_help_menu_for_nsapp`: invalid type: string \"x\", expected u32");
}

TEST_F(MenuFamilyTest, BadArgumentsEachGetTheirText) {
  json menu = New("Menu");
  json item = New("MenuItem");
  json check = New("Check");
  // The three objects are made once and shared by the cases. As each case is refused, none can
  // change what the next one finds.
  const json rid = menu[0];
  // One request and the exact text it must be refused with.
  struct Case {
    std::string command;
    json args;
    std::string text;
  };
  // Most texts name the argument and the command, then lead inward to the fault, as in `items`:
  // item 0: `handler`. A bad accelerator and an unknown rid have texts without that prefix. In the
  // case with a null `text` and an `id` of 5, only `id` is reported, since null counts as left out
  // there. The pair ["1", "MenuItem"] is built with json::array because plain braces would make it
  // an object with the key "1".
  const std::vector<Case> cases = {
      {"new",
       {{"kind", "Window"}, {"handler", Channel(1)}},
       "invalid args `kind` for command `new`: unknown variant `Window`, expected one of `Menu`, `MenuItem`, "
       "`Predefined`, `Submenu`, `Check`, `Icon`"},
      {"new",
       {{"kind", 3}, {"handler", Channel(1)}},
       "invalid args `kind` for command `new`: invalid type: integer `3`, expected a string"},
      {"new", {{"kind", "MenuItem"}}, "invalid args `handler` for command `new`: missing required key handler"},
      {"new",
       {{"kind", "MenuItem"}, {"handler", "__CHANNEL__:abc"}},
       "invalid args `handler` for command `new`: invalid channel value `__CHANNEL__:abc`, expected a string in the "
       "`__CHANNEL__:ID` format"},
      {"new",
       {{"kind", "MenuItem"}, {"options", {{"enabled", "yes"}}}, {"handler", Channel(1)}},
       "invalid args `options` for command `new`: `enabled`: invalid type: string \"yes\", expected a boolean"},
      {"new",
       {{"kind", "MenuItem"}, {"options", {{"text", nullptr}, {"id", 5}}}, {"handler", Channel(1)}},
       "invalid args `options` for command `new`: `id`: invalid type: integer `5`, expected a string"},
      {"new",
       {{"kind", "MenuItem"}, {"options", "x"}, {"handler", Channel(1)}},
       "invalid args `options` for command `new`: invalid type: string \"x\", expected the options of a menu object"},
      {"new",
       {{"kind", "Predefined"}, {"options", json::object()}, {"handler", Channel(1)}},
       "invalid args `options` for command `new`: missing field `item`"},
      {"new",
       {{"kind", "MenuItem"}, {"options", {{"accelerator", "Ctrl+Nope"}}}, {"handler", Channel(1)}},
       "Couldn't recognize \"Nope\" as a valid key for accelerator, if you feel like it should be, please report this "
       "to the Orvane Desktop developers"},
      {"new",
       {{"kind", "Menu"}, {"options", {{"items", {{1, "MenuItem", 3}}}}}, {"handler", Channel(1)}},
       "invalid args `options` for command `new`: `items`: item 0: invalid length 3, expected a pair [rid, kind]"},
      {"new",
       {{"kind", "Menu"}, {"options", {{"items", {7}}}}, {"handler", Channel(1)}},
       "invalid args `options` for command `new`: `items`: item 0: invalid type: integer `7`, expected a pair "
       "[rid, kind] or an item payload"},
      {"new",
       {{"kind", "Menu"},
        {"options", {{"items", json::array({{{"text", "x"}, {"handler", 5}}})}}},
        {"handler", Channel(1)}},
       "invalid args `options` for command `new`: `items`: item 0: `handler`: type must be string, but is number"},
      {"new",
       {{"kind", "Menu"}, {"options", {{"items", {{4000000000u, "MenuItem"}}}}}, {"handler", Channel(1)}},
       "The resource id 4000000000 is invalid."},
      {"append",
       {{"rid", -1}, {"kind", "Menu"}, {"items", json::array()}},
       "invalid args `rid` for command `append`: invalid value: integer `-1`, expected u32"},
      {"append",
       {{"rid", 1e300}, {"kind", "Menu"}, {"items", json::array()}},
       "invalid args `rid` for command `append`: invalid type: floating point `1e+300`, expected u32"},
      {"append",
       {{"rid", nullptr}, {"kind", "Menu"}, {"items", json::array()}},  // NaN from a page arrives as null
       "invalid args `rid` for command `append`: invalid type: null, expected u32"},
      {"append",
       {{"rid", rid}, {"items", json::array()}},
       "invalid args `kind` for command `append`: missing "
       "required key kind"},
      {"append",
       {{"rid", rid}, {"kind", "Menu"}},
       "invalid args `items` for command `append`: missing required key "
       "items"},
      {"append",
       {{"rid", rid}, {"kind", "Menu"}, {"items", json::array({json::array({"1", "MenuItem"})})}},
       "invalid args `items` for command `append`: item 0: invalid type: string \"1\", expected u32"},
      {"insert",
       {{"rid", rid}, {"kind", "Menu"}, {"items", json::array()}, {"position", 0.5}},
       "invalid args `position` for command `insert`: invalid type: floating point `0.5`, expected usize"},
      {"insert",
       {{"rid", rid}, {"kind", "Menu"}, {"items", json::array()}, {"position", -2}},
       "invalid args `position` for command `insert`: invalid value: integer `-2`, expected usize"},
      {"remove",
       {{"rid", rid}, {"kind", "Menu"}, {"item", {item[0]}}},
       "invalid args `item` for command `remove`: invalid length 1, expected a pair [rid, kind]"},
      {"get",
       {{"rid", rid}, {"kind", "Menu"}, {"id", nullptr}},
       "invalid args `id` for command `get`: invalid type: null, expected a string"},
      {"popup",
       {{"rid", rid}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", "1"}, {"y", 2}}}}}},
       "invalid args `at` for command `popup`: `x`: invalid type: string \"1\", expected f64"},
      {"popup",
       {{"rid", rid}, {"kind", "Menu"}, {"at", {{"Physical", {{"x", 1.5}, {"y", 2}}}}}},
       "invalid args `at` for command `popup`: `x`: invalid type: floating point `1.5`, expected i32"},
      {"popup",
       {{"rid", rid}, {"kind", "Menu"}, {"at", {{"Physical", {{"x", 3000000000u}, {"y", 2}}}}}},
       "invalid args `at` for command `popup`: `x`: invalid value: integer `3000000000`, expected i32"},
      {"popup",
       {{"rid", rid}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", 1}}}}}},
       "invalid args `at` for command `popup`: missing field `y`"},
      {"popup",
       {{"rid", rid}, {"kind", "Menu"}, {"at", {{"Elsewhere", {{"x", 1}, {"y", 1}}}}}},
       "invalid args `at` for command `popup`: unknown variant `Elsewhere`, expected `Logical` or `Physical`"},
      {"popup",
       {{"rid", rid}, {"kind", "Menu"}, {"window", 5}},
       "invalid args `window` for command `popup`: invalid type: integer `5`, expected a string"},
      {"set_text",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"text", nullptr}},
       "invalid args `text` for command `set_text`: invalid type: null, expected a string"},
      {"set_enabled",
       {{"rid", item[0]}, {"kind", "MenuItem"}},
       "invalid args `enabled` for command `set_enabled`: missing required key enabled"},
      {"set_accelerator",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", 5}},
       "invalid args `accelerator` for command `set_accelerator`: invalid type: integer `5`, expected a string"},
      {"set_accelerator",
       {{"rid", item[0]}, {"kind", "MenuItem"}, {"accelerator", "Ctrl+Shift"}},
       "Invalid accelerator format: \"Ctrl+Shift\", an accelerator should have the modifiers first and only one main "
       "key, for example: \"Shift + Alt + K\""},
      {"set_checked",
       {{"rid", check[0]}, {"checked", 1}},
       "invalid args `checked` for command `set_checked`: invalid type: integer `1`, expected a boolean"},
  };
  // The command and its arguments are added to a failure, since the loop would otherwise not show
  // which case it was.
  for (const Case& c : cases) EXPECT_EQ(Fails(c.command, c.args), c.text) << c.command << " " << c.args.dump();

  // Raw bytes and a body that is not an object.
  auto raw = orvane::testing::Call(family, "items", bridge::RawBytes{"\x01"});
  // Raw bytes hold no named arguments, so the refusal names the first one the command asks for,
  // `rid`.
  EXPECT_EQ(raw.data, "invalid args `rid` for command `items`: expected a JSON object of arguments, found raw bytes");
  // Nothing half-made is left behind: only the three objects made above.
  EXPECT_EQ(tables->Webview("main")->size(), 3u);
  // The refused `append` and `insert` calls left the menu without items, just as the refused `new`
  // calls left nothing in the table.
  EXPECT_EQ(Ok("items", {{"rid", rid}, {"kind", "Menu"}}), json::array());
}

// A loop whose thread the commands never run on, and that has ended.
class EndedLoop : public platform::EventLoop {
 public:
  void Run(std::function<void()>) override {}
  void Quit() override {}
  // False means that the function was not taken and will not run. A caller waiting for its result
  // would wait forever, so it has to act on this value.
  bool Post(std::function<void()>) override { return false; }
  // Sends the commands down the path where the work must be posted to the main thread.
  bool OnMainThread() const override { return false; }
};

TEST_F(MenuFamilyTest, CommandsFromAnotherThreadAfterTheLoopEndedFail) {
  // Declared before the module that is given its address, so it is destroyed after it.
  EndedLoop loop;
  bridge::CommandModule off_thread = MakeFamily(&loop);
  auto answer = orvane::testing::Call(off_thread, "create_default", json::object());
  // A command that cannot be run must still be answered, or the page would be left waiting.
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(answer.data, "failed to receive message");
  // An unknown name is reported as not handled even with the loop gone, so that is settled without
  // the main thread.
  EXPECT_FALSE(orvane::testing::Call(off_thread, "no_such_command", json::object()).handled);
}

}  // namespace
}  // namespace orvane::families::menu
