#include "bar/BarStartup.h"

#include "bar/ClockLoop.h"
#include "bar/menu.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "platform/StartupTrace.h"
#include "programs/ProgramIcons.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <utility>

namespace kestrel {

namespace {

// Runs a job from the event loop once the window has painted itself for the first time, or
// after a second should that never happen (a window that is not shown). The window's content
// has gone to the display server by then.
class AfterFirstPaint : public QObject
{
public:
    static constexpr int kLatestMs = 1000;

    AfterFirstPaint(QWidget& window, std::function<void()> job)
        : QObject(&window), m_window(&window), m_job(std::move(job))
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(kLatestMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() && m_window &&
            static_cast<QWidget*>(object)->window() == m_window) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        qApp->removeEventFilter(this);
        if (!m_job)
            return;
        const std::function<void()> job = std::exchange(m_job, nullptr);
        job();
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_job;
};

} // namespace

StartupSteps barStartupSteps(App& app)
{
    StartupSteps steps;
    steps.createBar = [&app] { return app.forms.load<Form1>(app); };
    steps.loadProgramIcons = [&app] {
        auto* bar = static_cast<Form1*>(app.forms.find(QString::fromLatin1(Form1::kFormName)));
        if (!bar)
            return;
        // The entries at once; their icons once the bar is on the screen, so that reading
        // them from the program files never holds the bar back.
        LoadProgramIcons(app, *bar, ProgramPictures::Blank);
        new AfterFirstPaint(*bar, [&app, bar = QPointer<Form1>(bar)] {
            if (bar && !bar->isUnloaded())
                LoadProgramIcons(app, *bar);
            trace::step("program icons");
        });
    };
    // Created, never shown: it only carries the bar's popup menu.
    steps.createMenu = [&app] { app.forms.load<menufrm>(app); };
    steps.clockLoop = [&app] { startClockLoop(app); };
    return steps;
}

} // namespace kestrel
