#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The windowing platform the program runs on. Docking, the strut and the active window's title
// need X11, so under a Wayland session the program runs through XWayland.
namespace kestrel {

struct DisplayChoice
{
    QString platform; // the value for QT_QPA_PLATFORM; empty keeps what is set
    QString error;    // why the program cannot run here; empty when it can
};

// A -platform option on the command line and a QT_QPA_PLATFORM that names no Wayland platform
// ("offscreen", "xcb", ...) are the user's choice and are kept. Otherwise the program needs an
// X display (Qt's -display option, else DISPLAY): "xcb" when one is named and reachable says its
// server answers, else an error.
DisplayChoice chooseDisplay(bool platformOption, const QString& qpaPlatform, const QString& display,
                            const std::function<bool(const QString& display)>& reachable);

// The value of one of Qt's options ("platform", "display") in the arguments (the program's name
// first), as Qt reads them: "-name" or "--name", then the value as the next argument. Null when
// the option is not there.
QString qtOptionValue(const QStringList& arguments, const QString& name);

} // namespace kestrel
