#include "bar/BarStartup.h"
#include "foundation/App.h"
#include "foundation/loadfrm.h"
#include "platform/forms/Controls.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    // The bar repaints a little every second; over shared memory each repaint costs the X
    // server and us a round trip, over the socket it costs nothing more.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt's own event loop costs less per wake-up than GLib's, which only the GTK platform
    // theme needs.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB") &&
        !qEnvironmentVariable("QT_QPA_PLATFORMTHEME").startsWith(QLatin1String("gtk")))
        qputenv("QT_NO_GLIB", "1");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrel"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // The program ends only by an explicit end, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    kestrel::forms::installFontSubstitutions();

    kestrel::LinuxPlatform platform;
    kestrel::Shared shared;
    kestrel::App app(platform, shared);

    auto* splash = app.forms.load<kestrel::Loadfrm>(app, kestrel::barStartupSteps(app));
    splash->show();
    const int code = QApplication::exec();
    return platform.ended() ? platform.exitCode() : code;
}
