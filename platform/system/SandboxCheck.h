#pragma once

#include <cstdint>

// The sandbox's read check: whether a process may read a file under its sandbox. Linux applications have
// no such per-process sandbox to ask, so the check allows every read (the path checks of the caller still
// apply); a platform with a sandbox answers here.
namespace platform::system {

bool sandboxAllowsRead(std::int32_t pid, const char* path);

} // namespace platform::system
