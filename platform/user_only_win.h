#pragma once
// Files and folders that only this user may open: a protected access list (no
// rules inherited from the parent folder) with one entry, full access for the
// user the process runs as. What mode 0600 / 0700 is on Linux.

#include <windows.h>

#include <memory>

namespace orvane::platform {

class UserOnlySecurity {
 public:
  // `folder`: the entry is inherited by what is created inside the folder.
  explicit UserOnlySecurity(bool folder);
  UserOnlySecurity(const UserOnlySecurity&) = delete;
  UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;
  ~UserOnlySecurity();

  // For CreateFileW / CreateDirectoryW; nullptr (the parent's rules) when the
  // user's identity could not be read.
  SECURITY_ATTRIBUTES* attributes() { return descriptor_ != nullptr ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace orvane::platform
