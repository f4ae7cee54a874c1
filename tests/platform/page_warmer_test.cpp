#include "platform/page_warmer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace orvane::platform {
namespace {

std::uint8_t Pattern(std::size_t i) { return static_cast<std::uint8_t>((i * 131) ^ (i >> 12)); }

// The warmer makes pages resident (in huge pages where it can) but must never
// change a byte: the writer fills the same buffer before, while and after it runs.
TEST(PageWarmerTest, KeepsWhatIsWrittenBeforeWhileAndAfterItRuns) {
  for (std::size_t size : {std::size_t{1} << 20, (std::size_t{24} << 20) + 12'345}) {
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
    const std::size_t before = size / 3;
    for (std::size_t i = 0; i < before; ++i) buffer[i] = Pattern(i);
    {
      platform::PageWarmer warmer;
      warmer.Start(buffer.get(), size);
      for (std::size_t i = before; i < 2 * before; ++i) buffer[i] = Pattern(i);
      warmer.Stop();
      warmer.Stop();  // a second Stop is harmless
    }
    for (std::size_t i = 2 * before; i < size; ++i) buffer[i] = Pattern(i);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < size; ++i) wrong += buffer[i] != Pattern(i);
    EXPECT_EQ(wrong, 0u) << "size " << size;
  }
}

}  // namespace
}  // namespace orvane::platform
