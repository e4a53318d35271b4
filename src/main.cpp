#include "bar/BarStartup.h"
#include "foundation/App.h"
#include "foundation/loadfrm.h"
#include "platform/CommandLine.h"
#include "platform/DisplayChoice.h"
#include "platform/StartupTrace.h"
#include "platform/forms/Controls.h"
#include "platform/linux/FontWarmUp.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/TerminationSignals.h"
#include "platform/linux/X11Probe.h"

#include <QApplication>
#include <QStyleFactory>
#include <cstdio>

namespace {

const char* const kVersion = KESTREL_VERSION;

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    kestrel::trace::step("main");
    QCoreApplication::setApplicationName(QStringLiteral("kestrel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    // The options are read before anything looks for a display.
    {
        using Action = kestrel::CommandLine::Action;
        const auto read = [&arguments] {
            return kestrel::readCommandLine(
                arguments,
                QStringLiteral("A thin toolbar kept above all windows at an edge of the screen."));
        };
        const kestrel::CommandLine commandLine = read();
        switch (commandLine.action) {
        case Action::Error:
            print(stderr, QStringLiteral("kestrel: %1\nTry 'kestrel --help' for the options.\n")
                              .arg(commandLine.text));
            return 2;
        case Action::Version:
            print(stdout, QStringLiteral("Kestrel %1\nQt %2\n")
                              .arg(QString::fromLatin1(kVersion), QString::fromLatin1(qVersion())));
            return 0;
        case Action::Help:
        case Action::HelpAll: {
            QCoreApplication core(argc, argv); // names the program in the usage line
            print(stdout, read().text);
            return 0;
        }
        case Action::Run:
            break;
        }
    }

    const QString displayOption = kestrel::qtOptionValue(arguments, QStringLiteral("display"));
    const kestrel::DisplayChoice display = kestrel::chooseDisplay(
        !kestrel::qtOptionValue(arguments, QStringLiteral("platform")).isNull(),
        qEnvironmentVariable("QT_QPA_PLATFORM"),
        displayOption.isNull() ? qEnvironmentVariable("DISPLAY") : displayOption,
        [](const QString& name) { return kestrel::x11DisplayReachable(name.toLocal8Bit()); });
    if (!display.error.isEmpty()) {
        print(stderr, QStringLiteral("kestrel: %1\n").arg(display.error));
        return 1;
    }
    if (!display.platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", display.platform.toLatin1());

    // The bar repaints a little every second; over shared memory each repaint costs the X
    // server and us a round trip, over the socket it costs nothing more.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt's own event loop costs less per wake-up than GLib's, which only the GTK platform
    // theme needs.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB") &&
        !qEnvironmentVariable("QT_QPA_PLATFORMTHEME").startsWith(QLatin1String("gtk")))
        qputenv("QT_NO_GLIB", "1");
    // The font configuration is read on a thread of its own while Qt connects to the display.
    const kestrel::FontconfigWarmUp fonts;
    QApplication application(argc, argv);
    kestrel::trace::step("QApplication");
    kestrel::trace::watchWindows(&application);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    // The program ends only by an explicit end, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    kestrel::forms::installFontSubstitutions();
    // Qt's list of the fonts is filled on a thread of its own too; it ends before the
    // application object.
    const kestrel::FontDatabaseWarmUp fontList(fonts);
    kestrel::trace::step("style and font names");

    kestrel::LinuxPlatform platform;
    kestrel::Shared shared;
    kestrel::App app(platform, shared);
    // The end of the session or of the terminal ends the program as its own Exit does.
    const kestrel::TerminationSignals termination([&platform](int) { platform.endProgram(0); });
    kestrel::trace::step("platform");

    auto* splash = app.forms.load<kestrel::Loadfrm>(app, kestrel::barStartupSteps(app));
    kestrel::trace::step("splash created and placed");
    splash->show();
    kestrel::trace::step("splash shown");
    const int code = QApplication::exec();
    return platform.ended() ? platform.exitCode() : code;
}
