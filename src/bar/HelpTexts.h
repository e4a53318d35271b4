#pragma once

#include <QString>
#include <array>
#include <optional>

namespace kestrel {

// The help texts the title panel shows while the mouse moves over the bar.
namespace helptext {
inline const QString Label1 = QStringLiteral("Memory Free Display...");
inline const QString Panel3D2 = QStringLiteral("Memory Free Display....");
inline const QString Panel3D1 = QStringLiteral("Press Right Mouse for Menu...");
inline const QString EmptyProgram = QStringLiteral("To Setup click Right Mousebutton...");
} // namespace helptext

// The expand button offers to hide the program buttons above this bar height (twips).
inline constexpr double kExpandedBarHeight = 700;

// The text for the button Command3D1(index), nothing for the buttons that show none.
// barHeight is the bar's height in twips; ProgramTitle holds the program buttons' titles
// by slot (1 to 21).
std::optional<QString> Command3D1HelpText(int index, double barHeight,
                                          const std::array<QString, 22>& ProgramTitle);

// A program button shows its title without trailing blanks in capitals, or how to set the
// button up when it has no title. Bytes of the title that are not UTF-8 show as Windows-1252.
QString programHelpText(const QString& title);

} // namespace kestrel
