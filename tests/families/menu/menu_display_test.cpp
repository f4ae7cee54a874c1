// The GTK menu backend in real GTK windows on the test display, laid out as
// the engine lays out its windows: menu bars go above the client area and are
// replaced whole, entries show their texts,
// marks, states and shortcuts, keyboard accelerators and clicks activate them
// after the toolkit is done, and pop-ups open over the window.
#include "families/menu/gtk_menu_backend.h"

#include "engine/webkit/window_layout_gtk.h"
#include "engine/webkit/window_queries_gtk.h"
#include "engine/webkit/window_widgets_gtk.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace orvane::families::menu {
namespace {

// Runs pending GTK work (idle callbacks included) until none is left.
void Drain() {
  // FALSE keeps the call from blocking when nothing is pending, and the limit of 200 rounds ends
  // the loop even if some source is always ready.
  for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// GTK hands over the list but not the widgets in it, so only the list is freed.
std::vector<GtkWidget*> Children(GtkWidget* container) {
  std::vector<GtkWidget*> out;
  GList* list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList* l = list; l; l = l->next) out.push_back(GTK_WIDGET(l->data));
  g_list_free(list);
  return out;
}

// The texts of the labels inside a menu item, in order.
std::vector<std::string> Labels(GtkWidget* item) {
  std::vector<std::string> out;
  GtkWidget* row = gtk_bin_get_child(GTK_BIN(item));
  // An item without a child has no texts.
  if (!row) return out;
  for (GtkWidget* child : Children(row)) {
    // Reads the label as it was set, with its mnemonic underscores, so tests can tell "_File" from
    // "File".
    if (GTK_IS_LABEL(child)) out.push_back(gtk_label_get_label(GTK_LABEL(child)));
  }
  return out;
}

// One window named "main", in the engine's layout, with a label as its content.
class OneWindow final : public engine::webkit::WindowWidgets {
 public:
  std::vector<std::string> WindowLabels() const override { return {"main"}; }
  std::optional<WindowParts> FindWindow(const std::string& label) const override {
    if (label != "main") return std::nullopt;
    return WindowParts{GTK_WINDOW(window), layout.client, nullptr};
  }
  void SetMenuBar(const std::string& label, GtkWidget* bar) override {
    ASSERT_EQ(label, "main");
    // The full name is needed: inside this class a plain SetMenuBar would mean the method itself.
    engine::webkit::SetMenuBar(layout, bar);
  }

  // Both fields are filled in by the fixture's SetUp, once GTK is running.
  GtkWidget* window = nullptr;
  engine::webkit::WindowLayout layout;
};

class GtkMenuBackendTest : public ::testing::Test {
 protected:
  // GTK is started once for the whole suite; without a display the tests can't run.
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  void SetUp() override {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    windows.window = window;
    // The layout has to exist before the content can be packed into its views box, and everything
    // is in place before the window is shown.
    windows.layout = engine::webkit::BuildWindowLayout(window);
    box = windows.layout.frame;
    client = windows.layout.client;
    content = gtk_label_new("content");
    gtk_box_pack_start(GTK_BOX(windows.layout.views), content, TRUE, TRUE, 0);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    gtk_widget_show_all(window);
    // Lets GTK handle the events of showing the window before a test looks at it.
    Drain();
  }

  void TearDown() override {
    // Destroying the window takes its children along; the Drain after it runs what is still
    // queued, so nothing spills over into the next test.
    gtk_widget_destroy(window);
    Drain();
  }

  // Builds a plain entry. With a pointer, activation writes the window's label to it, so the
  // string must outlive the menu; without one the entry has no action.
  MenuEntryView Item(std::string text, std::string* activated_in = nullptr) {
    MenuEntryView entry;
    entry.text = std::move(text);
    if (activated_in) entry.activate = [activated_in](const std::string& label) { *activated_in = label; };
    return entry;
  }

  // Relies on the bar being the frame's first child; gives null when the client area comes first.
  GtkWidget* Bar() {
    auto children = Children(box);
    return children.empty() || !GTK_IS_MENU_BAR(children[0]) ? nullptr : children[0];
  }

  OneWindow windows;
  // Declared after the windows it refers to, so it is destroyed before them. It is also made
  // before SetUp creates the window, so it has to find the window when a call needs it.
  std::shared_ptr<MenuBackend> backend = CreateGtkMenuBackend(windows);
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;  // the frame: menu bar, then client area
  GtkWidget* client = nullptr;
  GtkWidget* content = nullptr;
};

// A window's menu bar lies outside its client area: the client area and the
// content's place are measured below it, and a size asked for is the client
// area's. Without a bar the content fills the client area from its corner.
TEST_F(GtkMenuBackendTest, TheBarLiesOutsideTheClientArea) {
  auto measure = [&] {
    // Waits about half a second, 50 rounds of 10 ms. Size changes travel through the display
    // server and come back as events, so one Drain could finish before they arrive.
    for (int i = 0; i < 50; ++i) {
      Drain();
      g_usleep(10000);
    }
    return std::pair{engine::webkit::QueryWindow(window, client).inner,
                     engine::webkit::ViewBounds(content, client).value().first};
  };
  auto [before, content_before] = measure();
  EXPECT_EQ(content_before.y, 0);
  EXPECT_EQ(content_before.height, before.height);

  MenuView view;
  view.push_back(Item("&File"));
  backend->ShowWindowMenu("main", view);
  auto [with_bar, content_below] = measure();
  GtkAllocation bar;
  gtk_widget_get_allocation(Bar(), &bar);
  // GTK gives a widget that has not been laid out a height of 1, so a greater height shows that
  // the bar has its real size.
  ASSERT_GT(bar.height, 1);
  // The window keeps its outer size, so the bar's height is taken from the client area: a 25 pixel
  // bar would turn a height of 300 into 275 and move the area down by 25.
  EXPECT_EQ(with_bar.y, before.y + bar.height);
  EXPECT_EQ(with_bar.height, before.height - bar.height);
  EXPECT_EQ(with_bar.width, before.width);
  EXPECT_EQ(content_below.x, 0);
  // The content's place is measured from the client area's corner, so it stays 0 although the bar
  // has pushed both down.
  EXPECT_EQ(content_below.y, 0);
  EXPECT_EQ(content_below.height, with_bar.height);

  // The bar is still shown here, so 200 has to come out as the client area's height and not as
  // that of bar and client area together.
  ASSERT_TRUE(engine::webkit::SetWindowGeometry(window, windows.layout, engine::WindowGeometry::kSize,
                                                engine::LogicalRect{0, 0, 300, 200})
                  .ok());
  auto [resized, content_resized] = measure();
  EXPECT_EQ(resized.width, 300);
  EXPECT_EQ(resized.height, 200);
  EXPECT_EQ(content_resized.height, 200);
}

TEST_F(GtkMenuBackendTest, FindsWindowsByLabel) {
  EXPECT_TRUE(backend->HasWindow("main"));
  EXPECT_FALSE(backend->HasWindow("other"));
  EXPECT_EQ(backend->WindowLabels(), std::vector<std::string>{"main"});
}

TEST_F(GtkMenuBackendTest, TheBarGoesAboveTheContentAndIsReplacedWhole) {
  std::string activated;
  MenuView view;
  view.push_back(Item("&File"));
  MenuEntryView check = Item("Grid");
  check.kind = MenuKind::kCheck;
  check.checked = true;
  check.enabled = false;
  // Only the text is set, not the accelerator itself; that is enough for it to be shown beside the
  // entry.
  check.accelerator_text = "Ctrl+Shift+K";
  // The first entry becomes a submenu only now; its items are added to the view before the view is
  // shown.
  view[0].kind = MenuKind::kSubmenu;
  view[0].items.push_back(check);
  MenuEntryView separator;
  separator.kind = MenuKind::kPredefined;
  separator.predefined = PredefinedKind::kSeparator;
  view[0].items.push_back(separator);
  view.push_back(Item("Save && go_on", &activated));

  backend->ShowWindowMenu("main", view);
  GtkWidget* bar = Bar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(Children(box).size(), 2u);
  // The bar was added later than the client area but has to stand before it.
  EXPECT_EQ(Children(box)[1], client);
  auto entries = Children(bar);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(Labels(entries[0]), std::vector<std::string>{"_File"});
  // In entry texts "&" marks the mnemonic and "&&" is a plain ampersand, while GTK uses "_" for
  // the mnemonic and "__" for a plain underscore. So "&File" becomes "_File", and "Save && go_on"
  // becomes "Save & go__on".
  EXPECT_EQ(Labels(entries[1]), std::vector<std::string>{"Save & go__on"});
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(entries[0]));
  ASSERT_NE(submenu, nullptr);
  auto items = Children(submenu);
  ASSERT_EQ(items.size(), 2u);
  ASSERT_TRUE(GTK_IS_CHECK_MENU_ITEM(items[0]));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(items[0])));
  EXPECT_FALSE(gtk_widget_get_sensitive(items[0]));
  EXPECT_EQ(Labels(items[0]), (std::vector<std::string>{"Grid", "Ctrl+Shift+K"}));
  EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(items[1]));

  // Activation runs once GTK is done with it, with the window's label.
  gtk_menu_item_activate(GTK_MENU_ITEM(entries[1]));
  // Still empty directly after the activation: the action waits for the main loop, which the Drain
  // below runs.
  EXPECT_EQ(activated, "");
  Drain();
  EXPECT_EQ(activated, "main");

  backend->ShowWindowMenu("main", MenuView{Item("Only")});
  // Still two children, so the new bar took the old one's place instead of joining it.
  ASSERT_EQ(Children(box).size(), 2u);
  ASSERT_NE(Bar(), nullptr);
  EXPECT_EQ(Labels(Children(Bar())[0]), std::vector<std::string>{"Only"});
  // No menu at all removes the bar and leaves the client area alone in the frame.
  backend->ShowWindowMenu("main", std::nullopt);
  EXPECT_EQ(Bar(), nullptr);
  EXPECT_EQ(Children(box).size(), 1u);
  backend->ShowWindowMenu("other", MenuView{Item("Nowhere")});  // no such window: nothing happens
}

TEST_F(GtkMenuBackendTest, AcceleratorsBecomeShortcutsOfTheWindowUntilTheBarIsReplaced) {
  std::string activated;
  MenuEntryView submenu = Item("Tools");
  submenu.kind = MenuKind::kSubmenu;
  MenuEntryView item = Item("Grid", &activated);
  item.accelerator = Accelerator{.ctrl = true, .shift = true, .key = Key::kK};
  item.accelerator_text = "Ctrl+Shift+K";
  submenu.items.push_back(item);
  backend->ShowWindowMenu("main", MenuView{submenu});

  // The key is given in lower case although Shift is part of the shortcut; the mask carries the
  // Shift.
  const auto mods = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  // Gives true only if some accelerator of the window took the key. The submenu was never opened,
  // so shortcuts work for entries that are not on screen.
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_k, mods));
  Drain();
  EXPECT_EQ(activated, "main");

  // Cleared so that the label left by the first activation can't be mistaken for a second one.
  activated.clear();
  backend->ShowWindowMenu("main", MenuView{Item("Plain")});
  // The shortcut has to go with the old bar, or the key would still run an entry the user can no
  // longer see.
  EXPECT_FALSE(gtk_accel_groups_activate(G_OBJECT(window), GDK_KEY_k, mods));
  Drain();
  EXPECT_EQ(activated, "");
}

TEST_F(GtkMenuBackendTest, IconsAreShownAndChecked) {
  // 32 x 32 pixels of 4 bytes each, 4096 bytes, so the byte count matches the size.
  auto image = std::make_shared<Image>(std::vector<std::uint8_t>(32 * 32 * 4, 200), 32, 32);
  EXPECT_TRUE(backend->CheckIcon(*image).ok());
  // An empty image has a matching byte count of zero, yet it can't be an icon here.
  EXPECT_EQ(backend->CheckIcon(Image({}, 0, 0)).message(),
            "OS error when instantiating the icon: an icon needs at least one pixel");
  MenuEntryView entry = Item("Print");
  entry.kind = MenuKind::kIcon;
  entry.icon = image;
  backend->ShowWindowMenu("main", MenuView{entry});
  GtkWidget* row = gtk_bin_get_child(GTK_BIN(Children(Bar())[0]));
  // The icon stands before the text in the entry's row.
  GtkWidget* icon = Children(row)[0];
  ASSERT_TRUE(GTK_IS_IMAGE(icon));
  GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(icon));
  ASSERT_NE(pixbuf, nullptr);
  // The 32 pixel image is scaled down to 16 for the menu.
  EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 16);
}

TEST_F(GtkMenuBackendTest, PopupsOpenOverTheWindowAndUnknownWindowsAreNotFound) {
  std::string activated;
  // A pop-up for an unknown window reports an error, whereas showing a window menu there does
  // nothing.
  EXPECT_EQ(backend->Popup("other", MenuView{Item("x")}, std::nullopt).message(), "window not found");
  ASSERT_TRUE(backend->Popup("main", MenuView{Item("Cut", &activated)}, PopupPosition{20, 30, false}).ok());
  Drain();
  // GTK puts each menu in a toplevel window of its own, so an open pop-up is found as a visible
  // menu directly inside a toplevel, not among the children of the main window.
  GList* toplevels = gtk_window_list_toplevels();
  int shown_menus = 0;
  for (GList* l = toplevels; l; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (child && GTK_IS_MENU(child) && gtk_widget_get_visible(child)) ++shown_menus;
  }
  // As with child lists, the list is the caller's and the windows in it are not.
  g_list_free(toplevels);
  // Exactly one: the refused pop-up must not have left a menu open.
  EXPECT_EQ(shown_menus, 1);
}

}  // namespace
}  // namespace orvane::families::menu
