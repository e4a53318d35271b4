#include "platform/linux/MemInfo.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace kestrel {

namespace {

// The number of kilobytes on the line that starts with key ("MemTotal:"), if there is one.
std::optional<unsigned long long> field(std::string_view text, std::string_view key)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.starts_with(key)) {
            line.remove_prefix(key.size());
            const std::size_t digits = line.find_first_not_of(' ');
            if (digits == std::string_view::npos)
                return std::nullopt;
            unsigned long long value = 0;
            const char* first = line.data() + digits;
            const auto [ptr, ec] = std::from_chars(first, line.data() + line.size(), value);
            if (ec != std::errc() || ptr == first)
                return std::nullopt;
            return value;
        }
        at = end + 1;
    }
    return std::nullopt;
}

} // namespace

int freeMemoryPercent(std::string_view meminfo)
{
    const auto total = field(meminfo, "MemTotal:");
    if (!total || *total == 0)
        return -1;
    auto available = field(meminfo, "MemAvailable:");
    if (!available)
        available = field(meminfo, "MemFree:");
    if (!available)
        return -1;
    const unsigned long long free = std::min(*available, *total);
    return static_cast<int>((free * 100 + *total / 2) / *total);
}

std::int64_t availableMemoryBytes(std::string_view meminfo)
{
    auto available = field(meminfo, "MemAvailable:");
    if (!available)
        available = field(meminfo, "MemFree:");
    // The figure is in kilobytes; anything that would not fit in 64 bits is no reading.
    if (!available || *available > static_cast<unsigned long long>(INT64_MAX / 1024))
        return -1;
    return static_cast<std::int64_t>(*available * 1024);
}

namespace {

// The first lines of the open file, read from its start and cut after the last whole line
// (the lines needed come first); empty when nothing can be read.
std::string_view readStart(int fd, char (&buffer)[512])
{
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return {};
    std::string_view text(buffer, static_cast<std::size_t>(n));
    // A line cut by the end of the buffer is not read as a whole number.
    if (static_cast<std::size_t>(n) == sizeof buffer)
        text = text.substr(0, text.rfind('\n') + 1);
    return text;
}

template <class F> auto withMeminfo(const char* path, F use)
{
    using Result = decltype(use(std::string_view()));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Result(-1);
    char buffer[512];
    const std::string_view text = readStart(fd, buffer);
    ::close(fd);
    return text.empty() ? Result(-1) : use(text);
}

} // namespace

int readFreeMemoryPercent(const char* path)
{
    return withMeminfo(path, [](std::string_view text) { return freeMemoryPercent(text); });
}

std::int64_t readAvailableMemoryBytes(const char* path)
{
    return withMeminfo(path, [](std::string_view text) { return availableMemoryBytes(text); });
}

MemInfoFile::MemInfoFile(std::string path) : m_path(std::move(path)) {}

MemInfoFile::~MemInfoFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string_view MemInfoFile::read(char (&buffer)[512])
{
    // A failed reading opens the file anew once: it may have been replaced.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (m_fd < 0)
            m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return {};
        const std::string_view text = readStart(m_fd, buffer);
        if (!text.empty())
            return text;
        ::close(m_fd);
        m_fd = -1;
    }
    return {};
}

int MemInfoFile::freeMemoryPercent()
{
    char buffer[512];
    const std::string_view text = read(buffer);
    return text.empty() ? -1 : kestrel::freeMemoryPercent(text);
}

std::int64_t MemInfoFile::availableMemoryBytes()
{
    char buffer[512];
    const std::string_view text = read(buffer);
    return text.empty() ? -1 : kestrel::availableMemoryBytes(text);
}

} // namespace kestrel
