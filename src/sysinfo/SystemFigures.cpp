/*
 * Turns raw readings (versions, byte counts, paths) into label text, with no state kept between
 * calls. The drive line is built in layers: driveLine puts the mount point between the words of
 * driveLineAround, whose figure comes from freeMegabytesText, which turns to plainDecimal only
 * when Qt writes an exponent.
 */
#include "sysinfo/SystemFigures.h"

#include <cmath>

namespace kestrel {

namespace {

constexpr int kSignificantDigits = 7;

// A number in plain decimals, rounded to seven significant digits, trailing zeros dropped.
QString plainDecimal(double v)
{
    // The logarithm needs a nonzero v; the one caller has already answered "0" for amounts of zero
    // or less.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    const int lastDigit = exponent - (kSignificantDigits - 1);
    const double unit = std::pow(10.0, lastDigit);
    const double rounded = std::round(v / unit) * unit;
    QString text = QString::number(rounded, 'f', std::max(0, -lastDigit));
    // Only zeros after a decimal point may go: 20000000 has none and must keep its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

QString releaseText(const QVersionNumber& version)
{
    const int hundredths = version.majorVersion() * 100 + version.minorVersion();
    if (version.isNull() || hundredths < 0)
        return QStringLiteral("0.00");
    return QStringLiteral("%1.%2")
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString freeMemoryText(std::int64_t bytes)
{
    return QString::number(bytes < 0 ? 0 : bytes / 1024) + QStringLiteral(" KB");
}

QString freeMegabytesText(std::optional<std::int64_t> freeBytes)
{
    if (!freeBytes || *freeBytes <= 0)
        return QStringLiteral("0");
    const float megabytes = static_cast<float>(static_cast<double>(*freeBytes) / 1000000.0);
    const QString text = QString::number(static_cast<double>(megabytes), 'g', kSignificantDigits);
    // With seven digits, 'g' turns to an exponent from 10,000,000 MB up and below 0.0001 MB: 20 TB
    // gives "2e+07", 50 bytes "5e-05".
    return text.contains(QLatin1Char('e')) ? plainDecimal(megabytes) : text;
}

QString mountPointOf(const QString& path, const QStringList& mountPoints)
{
    QString best;
    for (const QString& m : mountPoints) {
        if (m.isEmpty())
            continue;
        // The closing slash keeps "/home" from holding "/homework"; the root "/" already ends in
        // one.
        const QString folder = m.endsWith(QLatin1Char('/')) ? m : m + QLatin1Char('/');
        const bool holds = path == m || path.startsWith(folder);
        if (holds && m.size() > best.size())
            best = m;
    }
    return best;
}

QString driveLine(const QString& mountPoint, std::optional<std::int64_t> freeBytes)
{
    const auto [before, after] = driveLineAround(freeBytes);
    return before + mountPoint + after;
}

std::pair<QString, QString> driveLineAround(std::optional<std::int64_t> freeBytes)
{
    return {QStringLiteral("Drive: "),
            QStringLiteral(" has ") + freeMegabytesText(freeBytes) + QStringLiteral(" MB Free")};
}

} // namespace kestrel
