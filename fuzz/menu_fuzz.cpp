// libFuzzer target for what pages send the menu family: accelerator texts,
// menu texts with mnemonics, the option and item readers, and whole sequences
// of menu commands run against the recording menu backend (objects made by one
// line can be named by the next). The first input byte picks the entry point:
//   '0' accelerator text     '1' menu text           '2' menu command script
//   '3' a JSON value given to every option and item reader
//
// Besides crashes (and uncaught exceptions), it checks that an accelerator
// that parses has a display text.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/transport/channel_data.h"
#include "bridge/webview_relay.h"
#include "families/menu/accelerator.h"
#include "families/menu/menu_arguments.h"
#include "families/menu/menu_family.h"
#include "families/menu/mnemonic.h"
#include "families/menu/predefined.h"
#include "fuzz/family_script.h"
#include "support/json_nesting.h"
#include "tests/testing/families/fake_menu_backend.h"

namespace {

using namespace orvane;
using namespace orvane::families::menu;

class Webviews : public bridge::WebviewDirectory {
 public:
  std::optional<bridge::WebviewInfo> FindWebview(std::string_view label) const override {
    if (label != "main") return std::nullopt;
    return bridge::WebviewInfo{"main", "main"};
  }
  bool EvaluateScript(const std::string& label, std::string) override { return label == "main"; }
};

void AcceleratorText(std::string_view text) {
  Result<Accelerator> accelerator = ParseAccelerator(text);
  if (!accelerator.ok()) return;
  const std::string shown = AcceleratorDisplayText(*accelerator);
  if (shown.empty()) std::abort();
}

void Script(std::string_view script) {
  Webviews webviews;
  auto relay = std::make_shared<bridge::WebviewRelay>();
  relay->Attach(&webviews);
  MenuFamilyParts parts;
  parts.tables = std::make_shared<host::ResourceTables>(fuzzing::CountingIds());
  parts.route = bridge::ChannelRoute{relay, std::make_shared<bridge::ChannelDataQueue>()};
  parts.backend = std::make_shared<testing::FakeMenuBackend>();
  parts.package_name = "Orvane";
  parts.package_version = "1.3.0";
  parts.request_exit = [] {};
  {
    bridge::CommandModule family = MenuFamily(std::move(parts));
    fuzzing::RunFamilyScript(family, script);
  }
  relay->Attach(nullptr);
}

void Readers(std::string_view text) {
  if (!json_text::NestingWithin(text)) return;
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return;
  for (MenuKind kind : {MenuKind::kMenu, MenuKind::kMenuItem, MenuKind::kPredefined, MenuKind::kSubmenu,
                        MenuKind::kCheck, MenuKind::kIcon}) {
    (void)ReadNewOptions(kind, value);
  }
  (void)ReadItemEntries(value);
  (void)ReadItemRef(value);
  (void)ReadIndex(value);
  (void)ReadPopupPosition(value);
  (void)ReadPredefinedItem(value);
  (void)ReadMenuKind(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (static_cast<std::uint8_t>(data[0] - '0') % 4) {
    case 0:
      AcceleratorText(text);
      break;
    case 1:
      (void)UnderscoreMnemonics(text);
      break;
    case 2:
      Script(text);
      break;
    case 3:
      Readers(text);
      break;
  }
  return 0;
}
