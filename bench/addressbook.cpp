// The address list on a full book: the program starts as it does for a user (splash, bar,
// clock), both books hold 32767 generated entries, and the benchmark opens the list window
// from the bar's button, filters by letters, switches books and deletes the first entry of
// the list, printing the median and the slowest time of each, and the memory the open window
// adds to the idle bar. Run it through bench/addressbook.sh, which gives it a virtual desktop.
#include "addressbook/AddressBook.h"

#include "BookGenerator.h"
#include "addressbook/addr1.h"
#include "bar/BarStartup.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/loadfrm.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

using namespace kestrel;

namespace {

// The real platform, with the deletion's question answered Yes at once.
class BenchPlatform : public LinuxPlatform
{
public:
    // A question shown for real would hold up the timed deletion until somebody answered. Any
    // other message is unexpected here, so its text goes to stderr before the real platform
    // handles it.
    MessageResult messageBox(QWidget* parent, const QString& text, const QString& title,
                             MessageIcon icon, MessageButtons buttons) override
    {
        if (buttons == MessageButtons::YesNo)
            return MessageResult::Yes;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return LinuxPlatform::messageBox(parent, text, title, icon, buttons);
    }
};

// Resident memory in kilobytes.
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind with position 0 tests only the start of the line. For "VmRSS:  51200 kB" the six
        // characters of the label are cut off, and stol skips the blanks and stops at the unit,
        // giving 51200.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    // Reached when the file cannot be read or has no such line.
    return 0;
}

// Keeps timers and repaints going while it waits. processEvents returns as soon as nothing is
// pending, so the loop polls instead of sleeping.
void runEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Counts paints of a widget, so that a step is timed until what it changed is on the screen.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter sees the event before the widget does, and returning false lets the widget
        // still paint. timed() reads the count only after processEvents has returned, when the
        // painting is over.
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Runs step, then the event loop until done() holds and the list has been painted since.
double timed(const std::function<void()>& step, const std::function<bool()>& done,
             const std::function<QWidget*()>& painted)
{
    QElapsedTimer t;
    // Started before step(), so that work done inside the call itself counts too.
    t.start();
    step();
    PaintCounter counter;
    QWidget* watched = nullptr;
    for (;;) {
        // The widget is looked up only once done() holds, since it may not exist before the step.
        // Earlier paints are not counted, and update() asks for a new one, without which a list
        // already painted could leave the loop waiting.
        if (!watched && done()) {
            watched = painted();
            watched->installEventFilter(&counter);
            watched->update();
        }
        if (watched && counter.paints > 0)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Checked between rounds of the event loop, so a handler that never returns is not cut
        // short.
        if (t.elapsed() > 20000) {
            std::fprintf(stderr, "a step did not finish within 20 s\n");
            std::exit(1);
        }
    }
    watched->removeEventFilter(&counter);
    return double(t.nsecsElapsed()) / 1e6;
}

// The times of one kind of step, one value per run, in milliseconds.
struct Figures
{
    std::vector<double> ms;
    void print(const char* what, double target) const
    {
        // Sorts a copy, leaving ms in the order of the runs. There must be at least one value.
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        // With 7 runs the median is sorted[3], the fourth; with an even number it is the slower of
        // the middle two. The target is only printed, not compared.
        std::printf("%-28s median %7.1f ms   slowest %7.1f ms   (%zu runs, target %.0f ms)\n", what,
                    sorted[sorted.size() / 2], sorted.back(), sorted.size(), target);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    // Both variables have to be set before QApplication is made, as Qt reads them while starting.
    // A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestrel"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    QApplication::setQuitOnLastWindowClosed(false);
    forms::installFontSubstitutions();
    // An argument that is not a number becomes 0 and is raised to 1, so every Figures has a value
    // to print.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    BenchPlatform platform;
    Shared shared;
    App app(platform, shared);

    const QDir folder(platform.programDirectory());
    // Replaces any books already in the program's folder. The fixed seeds give two different books
    // that are the same in each run, and each file is closed at the end of its round, before the
    // splash is loaded.
    for (const auto& [name, seed] : {std::pair{"address.whi", 1u}, std::pair{"address.yel", 2u}}) {
        QFile book(folder.filePath(QString::fromLatin1(name)));
        if (!book.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            book.write(bench::generateBook(kMaxAddressCount, seed)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(book.fileName()));
            return 1;
        }
    }

    auto* splash = app.forms.load<Loadfrm>(app, barStartupSteps(app));
    splash->show();
    Form1* bar = nullptr;
    // The bar does not exist until the startup steps have run, and they need the event loop.
    while (!(bar = static_cast<Form1*>(app.forms.find(QString::fromLatin1(Form1::kFormName)))) ||
           !bar->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    runEventsFor(3000);
    // Hands free heap pages back to the system, so that memory left over from starting and from
    // generating the books is not counted as the idle bar's.
    malloc_trim(0);
    const long idleKb = residentKb();

    // Looked up afresh at each use, so no pointer to an earlier window is kept; null while there
    // is none.
    auto list = [&app] {
        return static_cast<addr1*>(app.forms.find(QString::fromLatin1(addr1::kFormName)));
    };
    // A scrolling widget paints its contents on its viewport, so that is where the paint events
    // arrive.
    auto listPainted = [&list]() -> QWidget* { return list()->List2->viewport(); };
    // The test for a count above zero keeps an empty list beside a count still at 0 from passing
    // as filled.
    auto full = [&list, &shared] {
        addr1* w = list();
        return w && w->isVisible() && w->List2->ListCount() == shared.AddressCount &&
               shared.AddressCount > 0 && w->List2->ListIndex() == 0;
    };

    Figures open, filter, switched, deleted;
    open.ms.push_back(timed([bar] { bar->Command3D1_Click(12); }, full, listPainted));
    runEventsFor(2000);
    malloc_trim(0);
    // Taken after the first opening only, before repeated openings and deletions can add to it.
    const long openKb = residentKb();

    // Starts at 1 because the first opening is already among the figures.
    for (int i = 1; i < runs; ++i) {
        list()->Command3D5_Click();
        runEventsFor(300);
        open.ms.push_back(timed([bar] { bar->Command3D1_Click(12); }, full, listPainted));
        runEventsFor(300);
    }
    const int letters[] = {18, 1, 12, 25, 7, 0, 22, 3, 16, 9};
    for (int i = 0; i < runs; ++i) {
        const int letter = letters[i % 10];
        // A caption of one character marks the filter as applied. The click on 26 between runs
        // must leave a caption of another length, or the next run could pass as done too early.
        filter.ms.push_back(timed([&] { list()->Command3D1_Click(letter); },
                                  [&] { return list()->Label1->Caption().size() == 1; },
                                  listPainted));
        runEventsFor(100);
        list()->Command3D1_Click(26);
        runEventsFor(100);
    }
    for (int i = 0; i < runs; ++i) {
        // Both books hold 32767 entries, so full() alone could not tell the new book from the old;
        // the flag must have changed as well. An odd number of runs ends on the other book.
        const bool before = shared.YellowPagesShown;
        switched.ms.push_back(timed([&] { list()->Command3D3_Click(); },
                                    [&] { return shared.YellowPagesShown != before && full(); },
                                    listPainted));
        runEventsFor(100);
    }
    // Deletions come last because they shorten the book: the first run goes from 32767 entries to
    // 32766, the next to 32765.
    for (int i = 0; i < runs; ++i) {
        const int before = shared.AddressCount;
        list()->List2->setListIndex(0);
        deleted.ms.push_back(timed([&] { list()->Command3D4_Click(0); },
                                   [&] { return shared.AddressCount == before - 1 && full(); },
                                   listPainted));
        runEventsFor(100);
    }

    // Gives the size as generated, 190 * 32767 = 6225730 bytes, not what the deletions left.
    std::printf("book:                        %d entries in each book, %lld bytes\n",
                kMaxAddressCount, 190LL * kMaxAddressCount);
    open.print("open from the bar:", 100);
    filter.print("letter filter:", 30);
    switched.print("book switch:", 100);
    deleted.print("delete of the first entry:", 50);
    std::printf("idle bar:                    %.1f MB resident\n", idleKb / 1024.0);
    std::printf("with the list open:          %.1f MB resident, %.1f MB above the idle bar "
                "(target 15 MB)\n",
                openKb / 1024.0, (openKb - idleKb) / 1024.0);
    return 0;
}
