#include "platform/CommandLine.h"

#include <QCommandLineParser>

namespace kestrel {

namespace {

struct ToolkitOption
{
    const char* name;
    const char* valueName;   // empty for an option without a value
    const char* description; // empty: accepted, not listed
};

// The options that QGuiApplication, its X11 platform and QApplication take out of the
// arguments. Those listed in the help have an effect here; the others are accepted because Qt
// takes them, but the program's own choices override them (-style: the bar's look is fixed) or
// they are Qt's for debugging.
const ToolkitOption kToolkitOptions[] = {
    {"platform", "name[:options]", "The Qt platform plugin to run on."},
    {"platformpluginpath", "path", "A folder of Qt platform plugins."},
    {"platformtheme", "theme", "The Qt platform theme."},
    {"plugin", "plugin", "An additional Qt plugin to load."},
    {"display", "display", "The X11 display to run on, instead of DISPLAY."},
    {"stylesheet", "file", "A Qt style sheet for the dialogs' standard controls."},
    {"style", "style", ""},
    {"reverse", "", ""},
    {"session", "session", ""},
    {"qwindowgeometry", "geometry", ""},
    {"geometry", "geometry", ""},
    {"qwindowtitle", "title", ""},
    {"title", "title", ""},
    {"qwindowicon", "icon", ""},
    {"icon", "icon", ""},
    {"name", "name", ""},
    {"visual", "id", ""},
    {"qmljsdebugger", "options", ""},
    {"widgetcount", "", ""},
    {"testability", "", ""},
    {"nograb", "", ""},
    {"dograb", "", ""},
    {"sync", "", ""},
};

QString toolkitHelp()
{
    QStringList names;
    QStringList descriptions;
    qsizetype width = 0;
    for (const ToolkitOption& o : kToolkitOptions) {
        if (!*o.description)
            continue;
        QString name = QStringLiteral("-") + QLatin1String(o.name);
        if (*o.valueName)
            name += QStringLiteral(" <%1>").arg(QLatin1String(o.valueName));
        width = std::max(width, name.size());
        names << name;
        descriptions << QLatin1String(o.description);
    }
    QString text = QStringLiteral("\nOptions of the Qt toolkit (also with two dashes):\n");
    for (qsizetype i = 0; i < names.size(); ++i)
        text += QStringLiteral("  %1  %2\n").arg(names[i].leftJustified(width), descriptions[i]);
    return text;
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments, const QString& description)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    // Qt's own options are single-dash words ("-style"): they must not read as "-s -t -y ...".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on the options."));
    const QCommandLineOption helpAll(QStringLiteral("help-all"),
                                     QStringLiteral("Displays help, with the options of the Qt "
                                                    "toolkit that are accepted too."));
    parser.addOption(help);
    parser.addOption(helpAll);
    parser.addVersionOption();
    for (const ToolkitOption& o : kToolkitOptions) {
        QCommandLineOption option(QLatin1String(o.name), QString(), QLatin1String(o.valueName));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments))
        return {CommandLine::Action::Error, parser.errorText()};
    if (!parser.positionalArguments().isEmpty())
        return {
            CommandLine::Action::Error,
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first())};
    if (parser.isSet(QStringLiteral("version")))
        return {CommandLine::Action::Version, QString()};
    if (parser.isSet(helpAll))
        return {CommandLine::Action::HelpAll, parser.helpText() + toolkitHelp()};
    if (parser.isSet(help))
        return {CommandLine::Action::Help, parser.helpText()};
    return {};
}

} // namespace kestrel
