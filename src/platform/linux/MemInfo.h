#pragma once

#include <cstdint>
#include <string>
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

// The file held open, so that each reading is a single read from its start: the gauge reads
// it every second, and opening and closing the file costs more than reading it.
class MemInfoFile
{
public:
    explicit MemInfoFile(std::string path = "/proc/meminfo");
    ~MemInfoFile();
    MemInfoFile(const MemInfoFile&) = delete;
    MemInfoFile& operator=(const MemInfoFile&) = delete;

    // The figures as above, -1 when the file cannot be read.
    int freeMemoryPercent();
    std::int64_t availableMemoryBytes();

private:
    // The first lines of the file, cut after the last whole line; empty when unreadable.
    std::string_view read(char (&buffer)[512]);

    std::string m_path;
    int m_fd = -1;
};

} // namespace kestrel
