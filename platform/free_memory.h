#pragma once
// Hands memory the allocator keeps after a large, short-lived structure was freed
// back to the operating system.
//
// A parsed JSON tree is hundreds of thousands of small blocks; once freed they stay
// in the allocator's arenas (of the thread that made them) and count in the
// process's resident size until reused. Call this after dropping such a structure
// that came from outside (a refused or failed update manifest), so what a server
// made the process allocate does not stay resident (measured: a 256 KiB manifest of
// empty objects parses to about 7 MiB; freed, 5.8 MiB of it stayed resident until
// this call). Costs a walk over the allocator's arenas; does nothing where the
// allocator offers no such call.

namespace orvane::platform {

void ReturnFreedMemory();

}  // namespace orvane::platform
