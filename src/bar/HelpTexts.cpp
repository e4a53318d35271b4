/*
 * Chooses the help text of a bar button by its index: a fixed text for the accessory and control
 * buttons, and the title from programHelpText for the program buttons.
 */
#include "bar/HelpTexts.h"

#include "platform/RawBytes.h"

namespace kestrel {

QString programHelpText(const QString& title)
{
    // Only the space character is trimmed; a tab at the end of a title stays.
    qsizetype end = title.size();
    while (end > 0 && title.at(end - 1) == QLatin1Char(' '))
        --end;
    // A title of blanks alone names nothing either.
    if (end == 0)
        return helptext::EmptyProgram;
    return displayRawBytes(title.left(end)).toUpper();
}

std::optional<QString> Command3D1HelpText(int index, double barHeight,
                                          const std::array<QString, 22>& ProgramTitle)
{
    switch (index) {
    case 10:
        // The comparison is strict, so a bar exactly 700 twips high still offers to show the
        // icons.
        return barHeight > kExpandedBarHeight ? QStringLiteral("Press to Hide Icons...")
                                              : QStringLiteral("Press to Show Icons...");
    case 4:
        return QStringLiteral("Starts Calculator...");
    case 5:
        return QStringLiteral("Starts Ms-Write...");
    case 7:
        return QStringLiteral("Dos Prompt...");
    case 14:
        return QStringLiteral("Starts Notepad...");
    case 6:
        return QStringLiteral("Starts FileManager...");
    case 1:
        return QStringLiteral("Exits Windows...");
    case 9:
        return QStringLiteral("Shows Info Form...");
    case 12:
        return QStringLiteral("Starts Phone Dialer...");
    case 16:
        return QStringLiteral("Click to change Time display...");
    case 11:
        return QStringLiteral("Click to move bar the Bottom...");
    case 17:
        return QStringLiteral("Click to move bar the Top...");
    default:
        // Button 21 reads slot 1 and button 41 reads slot 21, the last of the 22 elements; element
        // 0 is not used.
        if (index >= 21 && index <= 41)
            return programHelpText(ProgramTitle[static_cast<std::size_t>(index - 20)]);
        return std::nullopt;
    }
}

} // namespace kestrel
