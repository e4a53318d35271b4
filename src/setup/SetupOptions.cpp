/*
 * Translates stored settings into option button indexes and list items, with a way back for the
 * buttons, and checks and shortens the path of a backup set; a stored value that matches no choice
 * gives nothing instead of a default.
 */
#include "setup/SetupOptions.h"

namespace kestrel {

namespace {

constexpr int kOptionButtons = 3;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

std::optional<int> exitOptionButton(const QString& exitOption)
{
    const int i = kExitOptions.indexOf(exitOption);
    return i < 0 ? std::nullopt : std::optional<int>(i);
}

QString exitOptionOf(int button)
{
    return kExitOptions.value(button);
}

std::optional<int> timeOptionButton(std::int16_t timeDisplay)
{
    // Stored values count from 1 and buttons from 0: 3 gives button 2, while 0 and 4 give none.
    if (timeDisplay < 1 || timeDisplay > kOptionButtons)
        return std::nullopt;
    return timeDisplay - 1;
}

std::int16_t timeDisplayOf(int button)
{
    return static_cast<std::int16_t>(button + 1);
}

std::optional<QString> comPortItem(const QString& comPort)
{
    const QString start = comPort.left(4);
    for (const QString& port : kComPorts)
        if (start == port)
            return port;
    return std::nullopt;
}

std::optional<QString> backupSetProblem(const QString& path, int maxLength)
{
    for (const QChar c : path) {
        // This category takes in the tab as well as line breaks, so a tab is refused here wherever
        // it stands.
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("The name of the backup set holds a line break or another "
                                  "control character, so it cannot be stored in the settings "
                                  "file. Rename the file and choose it again.");
    }
    if (!path.isEmpty() && (isBlank(path.front()) || isBlank(path.back())))
        return QStringLiteral("The name of the backup set begins or ends with a blank, which "
                              "the settings file would lose. Rename the file and choose it "
                              "again.");
    // Counted in code points: a character written as a surrogate pair is one here, but two in
    // QString::size().
    if (path.toUcs4().size() > maxLength)
        return QStringLiteral("The path of the backup set is longer than %1 characters, so the "
                              "settings file cannot hold it. Move the file to a shorter path "
                              "and choose it again.")
            .arg(maxLength);
    return std::nullopt;
}

QString backupSetName(const QString& set)
{
    // A backslash is a character of a Linux file name, and a folder only in a Windows path.
    const QLatin1Char separator(set.contains(QLatin1Char('/')) ? '/' : '\\');
    const qsizetype slash = set.lastIndexOf(separator);
    // A path that ends in the separator would leave an empty name, so it is given whole, as is one
    // without a separator.
    return slash < 0 || slash == set.size() - 1 ? set : set.mid(slash + 1);
}

} // namespace kestrel
