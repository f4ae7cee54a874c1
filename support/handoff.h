#pragma once

// An object handed to a C library as callback data, and taken back by the
// destroy callback that the library calls when it lets go of the data (GLib's
// GDestroyNotify, a source's or a signal's notify). The two halves name the
// transfer where a bare `new` and `delete` would leave it to the reader.
//
//   auto* row = HandOff(std::make_unique<Row>());
//   g_object_set_data_full(object, "row", row, DeleteHandedOff<Row>);

#include <memory>

namespace orvane::handoff {

// Gives up ownership of `owned`; the object lives until DeleteHandedOff<T> is
// called with the returned pointer.
template <typename T>
[[nodiscard]] T* HandOff(std::unique_ptr<T> owned) {
  return owned.release();
}

// Destroys an object given away by HandOff<T>. Its signature is GDestroyNotify's.
template <typename T>
void DeleteHandedOff(void* data) {
  std::unique_ptr<T> owned(static_cast<T*>(data));
}

}  // namespace orvane::handoff
