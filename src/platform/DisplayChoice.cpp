/*
 * Decides whether Qt must be told to use X11, and reads the value of a Qt option from the
 * arguments.
 */
#include "platform/DisplayChoice.h"

#include <QStringList>

namespace kestrel {

DisplayChoice chooseDisplay(bool platformOption, const QString& qpaPlatform, const QString& display,
                            const std::function<bool(const QString&)>& reachable)
{
    // QT_QPA_PLATFORM may list platforms to try in turn ("wayland;xcb"); the first decides.
    const QString first = qpaPlatform.section(u';', 0, 0).trimmed();
    // Both fields empty means no change and no error. "offscreen" ends here, while an empty value
    // or "wayland;xcb" goes on to the X display.
    if (platformOption || (!first.isEmpty() && !first.startsWith(QLatin1String("wayland"))))
        return {};
    const QString needs = QStringLiteral("Kestrel needs an X11 display (an X server, or XWayland "
                                         "in a Wayland session), ");
    if (display.isEmpty())
        return {QString(), needs + QStringLiteral("but DISPLAY is not set.")};
    if (!reachable(display))
        return {QString(),
                needs + QStringLiteral("but cannot open the display \"%1\".").arg(display)};
    return {QStringLiteral("xcb"), QString()};
}

QString qtOptionValue(const QStringList& arguments, const QString& name)
{
    QString value;
    // Starts after the program's name and stops before the last argument, which has no value
    // behind it.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        QStringView argument = arguments[i];
        // Reduces "--name" to "-name", so one comparison serves both.
        if (argument.startsWith(u"--"))
            argument = argument.sliced(1);
        if (argument.startsWith(u'-') && argument.sliced(1) == name)
            value = arguments[++i]; // the last one counts, as in Qt
    }
    return value;
}

} // namespace kestrel
