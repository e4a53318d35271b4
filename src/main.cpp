#include "bar/BarStartup.h"
#include "foundation/App.h"
#include "foundation/loadfrm.h"
#include "platform/forms/Controls.h"
#include "platform/posix/PosixPlatform.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrel"));
    QApplication::setApplicationDisplayName(kestrel::kAppTitle);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // The program ends only by an explicit end, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    kestrel::forms::installFontSubstitutions();

    kestrel::PosixPlatform platform;
    kestrel::Shared shared;
    kestrel::App app(platform, shared);

    auto* splash = app.forms.load<kestrel::Loadfrm>(app, kestrel::barStartupSteps(app));
    splash->show();
    const int code = QApplication::exec();
    return platform.ended() ? platform.exitCode() : code;
}
