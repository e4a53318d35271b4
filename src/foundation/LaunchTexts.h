#pragma once

#include <QString>

namespace kestrel {

// The message of a program that cannot be started, from the bar or from the maintenance
// prompt.
inline const QString kLaunchFailedText = QStringLiteral("Can't locate Application ");
inline const QString kLaunchFailedTitle = QStringLiteral(" Error Launching");

} // namespace kestrel
