#include "FakePlatform.h"

#include <QDir>
#include <QWidget>

namespace kestrel::test {

FakePlatform::FakePlatform()
{
    profileDir = root.filePath(QStringLiteral("config"));
    programDir = root.filePath(QStringLiteral("data/kestrel"));
    QDir().mkpath(profileDir);
    QDir().mkpath(programDir);
}

bool FakePlatform::previousInstanceRunning()
{
    ++instanceChecks;
    calls << QStringLiteral("previousInstanceRunning");
    return otherInstanceRunning;
}

void FakePlatform::makeTopmost(QWidget* window)
{
    calls << QStringLiteral("makeTopmost:") + window->objectName();
    topmost.push_back(window);
    window->show();
}

void FakePlatform::setDock(QWidget* window, DockEdge edge)
{
    docks.push_back({window, edge});
}

MessageResult FakePlatform::messageBox(QWidget*, const QString& text, const QString& title,
                                       MessageIcon icon, MessageButtons buttons)
{
    calls << QStringLiteral("messageBox");
    messages.push_back({text, title, icon, buttons});
    if (!answers.empty()) {
        MessageResult r = answers.front();
        answers.pop_front();
        return r;
    }
    return buttons == MessageButtons::YesNo ? MessageResult::Yes : MessageResult::Ok;
}

void FakePlatform::yield()
{
    ++yields;
    if (onYield)
        onYield();
}

void FakePlatform::endProgram(int code)
{
    calls << QStringLiteral("endProgram");
    ended = true;
    exitCode = code;
}

} // namespace kestrel::test
