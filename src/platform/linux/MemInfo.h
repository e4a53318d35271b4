#pragma once

#include <cstdint>
#include <string_view>

namespace kestrel {

// The free share of memory in the text of /proc/meminfo: MemAvailable (MemFree on kernels
// without it) over MemTotal, as a whole percentage 0 to 100; -1 when the text has no total.
int freeMemoryPercent(std::string_view meminfo);

// MemAvailable (MemFree on kernels without it) in bytes; -1 when the text has no such line.
std::int64_t availableMemoryBytes(std::string_view meminfo);

// Reads the figure from the file; -1 when it cannot be read. Cheap enough for every second:
// one small read into a buffer on the stack.
int readFreeMemoryPercent(const char* path = "/proc/meminfo");
std::int64_t readAvailableMemoryBytes(const char* path = "/proc/meminfo");

} // namespace kestrel
