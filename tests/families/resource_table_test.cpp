/*
 * Checks the tables that keep shared objects under numeric ids, first one table alone and then the
 * set of tables for webviews, windows and the application. Scripted id sources make collisions and
 * repeated ids predictable, and the default source is used where randomness or threads matter.
 * Small resource classes count their close actions or serve as an object of another kind. Together
 * the tests pin down ownership: an object lives as long as somebody holds it, and closing an id
 * differs from clearing a table.
 */
#include "host/resource_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <set>
#include <thread>
#include <vector>

#include "families/image/image.h"

namespace orvane::families {
namespace {

using host::Resource;
using host::ResourceId;
using host::ResourceTable;
using host::ResourceTables;
// Ids handed out in the given order.
ResourceTable::IdSource Scripted(std::deque<ResourceId> ids) {
  // The queue sits behind a shared_ptr so that copies of the returned function draw from the same
  // sequence. Calling front() on an empty deque is undefined, so a script needs at least as many
  // ids as the test will draw. There is no lock, so the threaded test uses the default source.
  auto shared = std::make_shared<std::deque<ResourceId>>(std::move(ids));
  return [shared] {
    ResourceId id = shared->front();
    shared->pop_front();
    return id;
  };
}

// Counts close actions in a variable owned by the test, so the count can still be read after the
// object is gone. The counter must outlive the resource, which is why tests declare it before the
// table.
class CountingResource : public Resource {
 public:
  explicit CountingResource(std::atomic<int>& closes) : closes_(closes) {}
  void Close() override { ++closes_; }

 private:
  std::atomic<int>& closes_;
};

// Overrides nothing, so it can be closed without a visible effect, and it serves as the wrong kind
// in typed lookups.
class OtherResource : public Resource {};

TEST(ResourceTableTest, RedrawsAnIdAlreadyTaken) {
  // The first Add takes 7. The second draws 7 and 7, rejects both and settles on 0; the 9 stays in
  // the script.
  ResourceTable table(Scripted({7, 7, 7, 0, 9}));
  EXPECT_EQ(table.Add(std::make_shared<OtherResource>()), 7u);
  EXPECT_EQ(table.Add(std::make_shared<OtherResource>()), 0u);  // 7 twice taken; 0 is a valid id
  EXPECT_EQ(table.size(), 2u);
  EXPECT_TRUE(table.Get<OtherResource>(7).ok());
  EXPECT_TRUE(table.Get<OtherResource>(0).ok());
}

TEST(ResourceTableTest, IdsFromThePlatformAreNotSequential) {
  ResourceTable table;
  std::set<ResourceId> ids;
  std::vector<ResourceId> order;
  for (int i = 0; i < 64; ++i) {
    ResourceId rid = table.Add(std::make_shared<OtherResource>());
    ids.insert(rid);
    order.push_back(rid);
  }
  EXPECT_EQ(ids.size(), 64u);
  // Consecutive ids one apart would show a counter; random 32-bit draws
  // practically never are (64 pairs at 2^-31 each).
  int steps_of_one = 0;
  for (std::size_t i = 1; i < order.size(); ++i) steps_of_one += order[i] == order[i - 1] + 1;
  EXPECT_EQ(steps_of_one, 0);
}

TEST(ResourceTableTest, GetChecksTheKind) {
  ResourceTable table(Scripted({42, 43}));
  // One pixel by one pixel at four bytes each, which matches the four values.
  ResourceId image = table.Add(std::make_shared<families::Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1));
  ResourceId other = table.Add(std::make_shared<OtherResource>());
  auto found = table.Get<families::Image>(image);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ((*found)->rgba(), (std::vector<std::uint8_t>{1, 2, 3, 4}));

  // The id exists but holds another kind, and the message is the same as for an id that is absent.
  auto wrong_kind = table.Get<families::Image>(other);
  ASSERT_FALSE(wrong_kind.ok());
  EXPECT_EQ(wrong_kind.message(), "The resource id 43 is invalid.");
  // The largest 32-bit id must print as an unsigned number, not as -1.
  auto absent = table.Get<families::Image>(4294967295u);
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.message(), "The resource id 4294967295 is invalid.");
}

TEST(ResourceTableTest, CloseRunsTheCloseActionOnceAndOnlyOnce) {
  std::atomic<int> closes = 0;
  ResourceTable table(Scripted({5}));
  ResourceId rid = table.Add(std::make_shared<CountingResource>(closes));
  EXPECT_TRUE(table.Close(rid).ok());
  EXPECT_EQ(closes, 1);
  // The first Close removed the entry, so the second finds nothing, reports the id as invalid and
  // leaves the counter at 1.
  Status again = table.Close(rid);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.message(), "The resource id 5 is invalid.");
  EXPECT_EQ(closes, 1);
}

TEST(ResourceTableTest, ResourceOutlivesItsEntry) {
  ResourceTable table(Scripted({1}));
  auto image = std::make_shared<families::Image>(std::vector<std::uint8_t>{9, 9, 9, 9}, 1, 1);
  ResourceId rid = table.Add(image);
  auto held = table.Get<families::Image>(rid);
  ASSERT_TRUE(held.ok());
  // Clear drops the table's own reference. The object survives through held and image, while its
  // id stops resolving.
  table.Clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ((*held)->rgba()[0], 9);  // still usable by whoever holds it
  EXPECT_FALSE(table.Get<families::Image>(rid).ok());
}

TEST(ResourceTableTest, CloseActionMayUseTheTable) {
  // A close action that adds to its own table must not deadlock: the table's
  // lock is released before the action runs.
  struct Reentrant : Resource {
    ResourceTable* table = nullptr;
    void Close() override { table->Add(std::make_shared<OtherResource>()); }
  };
  // The script needs a second id for the Add made inside Close. Entry 1 goes and entry 2 arrives,
  // so the size ends at 1.
  ResourceTable table(Scripted({1, 2}));
  auto resource = std::make_shared<Reentrant>();
  resource->table = &table;
  ResourceId rid = table.Add(resource);
  EXPECT_TRUE(table.Close(rid).ok());
  EXPECT_EQ(table.size(), 1u);
}

TEST(ResourceTableTest, ConcurrentAddsGetDistinctIds) {
  ResourceTable table;
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread appends to its own inner vector, so the test
  // needs no lock of its own. The index t is captured by value because the loop variable moves on.
  std::vector<std::vector<ResourceId>> got(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) got[t].push_back(table.Add(std::make_shared<OtherResource>()));
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<ResourceId> all;
  for (const auto& ids : got) all.insert(ids.begin(), ids.end());
  // Four threads with 500 adds each make 2000; a repeated id would shrink the set, and a lost
  // entry would shrink the table.
  EXPECT_EQ(all.size(), 2000u);
  EXPECT_EQ(table.size(), 2000u);
}

// Which table a `close` takes an id from, when several hold it.
TEST(ResourceTablesTest, CloseTriesWebviewThenWindowThenApplication) {
  std::atomic<int> webview_closes = 0, window_closes = 0, app_closes = 0;
  // An id must be unique within a table, not across the set, so 10 is accepted three times and 11
  // is not needed. Each Close below takes out one entry, which lets the next call fall through to
  // the next table.
  ResourceTables tables(Scripted({10, 10, 10, 11}));
  tables.Webview("main")->Add(std::make_shared<CountingResource>(webview_closes));
  tables.Window("main")->Add(std::make_shared<CountingResource>(window_closes));
  tables.Application()->Add(std::make_shared<CountingResource>(app_closes));

  EXPECT_TRUE(tables.Close("main", "main", 10).ok());
  EXPECT_EQ(webview_closes, 1);
  EXPECT_EQ(window_closes, 0);
  EXPECT_EQ(app_closes, 0);

  EXPECT_TRUE(tables.Close("main", "main", 10).ok());
  EXPECT_EQ(window_closes, 1);
  EXPECT_EQ(app_closes, 0);

  EXPECT_TRUE(tables.Close("main", "main", 10).ok());
  EXPECT_EQ(app_closes, 1);

  Status gone = tables.Close("main", "main", 10);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.message(), "The resource id 10 is invalid.");
}

TEST(ResourceTablesTest, CloseDoesNotReachAnotherWebviewsTable) {
  ResourceTables tables(Scripted({3}));
  tables.Webview("other")->Add(std::make_shared<OtherResource>());
  // Id 3 exists, but in the table of "other". A close on behalf of "main" must fail and leave that
  // entry in place.
  Status status = tables.Close("main", "main", 3);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "The resource id 3 is invalid.");
  EXPECT_EQ(tables.Webview("other")->size(), 1u);
}

TEST(ResourceTablesTest, ClearAllEmptiesEveryTableWithoutCloseActions) {
  std::atomic<int> closes = 0;
  ResourceTables tables;
  auto kept_alive = std::make_shared<CountingResource>(closes);
  std::weak_ptr<Resource> watch = kept_alive;
  tables.Webview("main")->Add(kept_alive);
  // Leaves the table as sole owner. Otherwise the weak pointer could not expire, and the test
  // would say nothing about release.
  kept_alive.reset();
  tables.Window("main")->Add(std::make_shared<CountingResource>(closes));
  tables.Window("second")->Add(std::make_shared<CountingResource>(closes));
  tables.Application()->Add(std::make_shared<CountingResource>(closes));

  tables.ClearAll();
  EXPECT_EQ(tables.Webview("main")->size(), 0u);
  EXPECT_EQ(tables.Window("main")->size(), 0u);
  EXPECT_EQ(tables.Window("second")->size(), 0u);
  EXPECT_EQ(tables.Application()->size(), 0u);
  EXPECT_TRUE(watch.expired());  // released, not just hidden
  EXPECT_EQ(closes, 0);
}

TEST(ResourceTablesTest, ForgettingAWebviewReleasesItsObjects) {
  ResourceTables tables;
  auto image = std::make_shared<families::Image>(std::vector<std::uint8_t>{}, 0, 0);
  std::weak_ptr<families::Image> watch = image;
  // Moved in, so the test keeps no reference and the weak pointer tells when the table lets go.
  ResourceId rid = tables.Webview("main")->Add(std::move(image));
  tables.ForgetWebview("main");
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(tables.Webview("main")->Get<families::Image>(rid).ok());
}

}  // namespace
}  // namespace orvane::families
