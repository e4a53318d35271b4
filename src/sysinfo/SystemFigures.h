#pragma once

#include <QString>
#include <QStringList>
#include <QVersionNumber>
#include <cstdint>
#include <optional>
#include <utility>

namespace kestrel {

// The figures of the system information window, as its labels show them.

// A release as major + minor / 100 with exactly two decimals: 6.1 is "6.01", 5.15 is "5.15",
// 1.21.1 is "1.21"; an unknown release is "0.00".
QString releaseText(const QVersionNumber& version);

// Memory in whole kilobytes of 1024 bytes, then " KB": 1,000,000 bytes are "976 KB". An
// unknown amount (negative) shows 0.
QString freeMemoryText(std::int64_t bytes);

// Free bytes as megabytes of 1,000,000 bytes in single precision, the way such a number is
// written as text: up to seven significant digits, no trailing zeros, no leading blank and
// never an exponent (123,456,789 bytes are "123.4568"; 20 TB are "20000000"). Unknown is "0".
QString freeMegabytesText(std::optional<std::int64_t> freeBytes);

// The mount point among mountPoints that holds path: the longest one that is path itself or
// one of its parent folders; empty when none does.
QString mountPointOf(const QString& path, const QStringList& mountPoints);

// "Drive: / has 123.4568 MB Free" for the volume mounted at mountPoint.
QString driveLine(const QString& mountPoint, std::optional<std::int64_t> freeBytes);
// The words of that line around the mount point: "Drive: " and " has 123.4568 MB Free".
std::pair<QString, QString> driveLineAround(std::optional<std::int64_t> freeBytes);

} // namespace kestrel
