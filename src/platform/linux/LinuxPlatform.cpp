#include "platform/linux/LinuxPlatform.h"

#include "help/HelpViewer.h"
#include "platform/MimeApps.h"
#include "platform/linux/DesktopSession.h"
#include "platform/linux/DesktopWindows.h"
#include "platform/linux/DockKeeper.h"
#include "platform/linux/Login1.h"
#include "platform/linux/MemInfo.h"
#include "platform/linux/ScreenWatch.h"
#include "platform/linux/SerialPorts.h"
#include "platform/linux/StartProcess.h"
#include "platform/linux/Volumes.h"
#include "platform/linux/WindowFunctions.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/icons/FileIcons.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPixmapCache>
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrel {

namespace {

// Qt names a window whose title is empty after the program ("kestrel"); such a window of ours
// has an empty caption and must show no name, so the one Qt wrote is replaced.
class EmptyTitles : public QObject
{
public:
    explicit EmptyTitles(std::function<X11Desktop*()> x11) : m_x11(std::move(x11)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::WinIdChange && type != QEvent::WindowTitleChange)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && w->windowTitle().isEmpty() && w->internalWinId()) {
            if (X11Desktop* x = m_x11())
                x->setName(w, QString());
        }
        return false;
    }

private:
    std::function<X11Desktop*()> m_x11;
};

// Windows kept out of task lists: the states go on each time before the window is mapped,
// since a window manager drops them when a window is hidden.
class OffTaskbar : public QObject
{
public:
    explicit OffTaskbar(std::function<X11Desktop*()> x11) : m_x11(std::move(x11)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (X11Desktop* x = m_x11())
                x->setSkipTaskbar(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<X11Desktop*()> m_x11;
};

// The width a window needs for its whole title in a window manager's caption bar: the title in
// a bold face, and beside it the window's icon and three caption buttons, which some window
// managers draw whatever the window asks for (openbox), with gaps around them.
int captionRoom(const QString& title, int buttonWidth, int captionHeight)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 4 * (buttonWidth + 4) + captionHeight;
}

} // namespace

LinuxPlatform::LinuxPlatform()
    : m_windows(std::make_unique<DesktopWindows>()), m_screen(std::make_unique<ScreenWatch>()),
      m_offTaskbar(std::make_unique<OffTaskbar>([this] { return x11(); })),
      m_titles(std::make_unique<EmptyTitles>([this] { return x11(); })),
      m_functions(std::make_unique<WindowFunctions>()), m_memInfo(std::make_unique<MemInfoFile>())
{
    if (qApp) {
        qApp->installEventFilter(m_titles.get());
        qApp->installEventFilter(m_functions.get());
    }
    // What the window manager's hints and the title panel need from the X server is asked
    // for now, so that the answer is in when the splash and the bar first need it.
    if (qGuiApp) {
        x11();
        m_windows->prepare();
    }
    m_release.setSingleShot(true);
    m_release.callOnTimeout([] {
        QPixmapCache::clear();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}
LinuxPlatform::~LinuxPlatform() = default;

QString LinuxPlatform::profileDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString LinuxPlatform::programDirectory() const
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kestrel";
    QDir().mkpath(dir);
    return dir;
}

QString LinuxPlatform::windowsDirectory() const
{
    return profileDirectory();
}

QList<Volume> LinuxPlatform::mountedVolumes()
{
    QList<MountEntry> mounts;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid())
            continue;
        mounts.append(MountEntry{s.rootPath(), QString::fromLocal8Bit(s.device()),
                                 QString::fromLatin1(s.fileSystemType()), s.name()});
    }
    return userVolumes(mounts, QStorageInfo(QDir::homePath()).rootPath());
}

std::optional<VolumeSpace> LinuxPlatform::volumeSpace(const QString& path)
{
    const QStorageInfo s(path);
    if (!s.isValid() || !s.isReady())
        return std::nullopt;
    const qint64 free = s.bytesAvailable();
    if (free < 0)
        return std::nullopt;
    return VolumeSpace{s.rootPath(), free};
}

QString LinuxPlatform::openFileDialog(QWidget* parent, const QString& title,
                                      const QString& startFolder, const QStringList& filters)
{
    QFileDialog dialog(parent, title, startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    // Like the message boxes: the dialog must not hide behind the bar.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool LinuxPlatform::previousInstanceRunning()
{
    // Without XDG_RUNTIME_DIR (a su session) the session's folder is still the usual one when
    // it is there, so that the copies of one user find each other's lock.
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(getuid());
    return m_instanceLock.take(runtime, QDir::tempPath()) == InstanceLock::Result::HeldByAnother;
}

QString LinuxPlatform::instanceCheckProblem() const
{
    return m_instanceLock.problem();
}

int LinuxPlatform::captionHeight() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

int LinuxPlatform::captionButtonWidth() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarButtonSize);
}

double LinuxPlatform::twipsPerPixelX() const
{
    const QScreen* s = m_screen->screen();
    return s && s->logicalDotsPerInchX() > 0 ? 1440.0 / s->logicalDotsPerInchX() : 15.0;
}

double LinuxPlatform::twipsPerPixelY() const
{
    const QScreen* s = m_screen->screen();
    return s && s->logicalDotsPerInchY() > 0 ? 1440.0 / s->logicalDotsPerInchY() : 15.0;
}

QSize LinuxPlatform::screenSize() const
{
    const QScreen* s = m_screen->screen();
    return s ? s->geometry().size() : QSize(640, 480);
}

void LinuxPlatform::watchScreen(QWidget* window, std::function<void()> changed)
{
    m_screen->watch(window, std::move(changed));
}

X11Desktop* LinuxPlatform::x11()
{
    if (!m_x11Probed) {
        m_x11Probed = true;
        m_x11 = X11Desktop::connect();
    }
    return m_x11.get();
}

void LinuxPlatform::makeTopmost(QWidget* window)
{
    if (!window->internalWinId()) {
        // Not created yet: the window is made with the keep-above state from the start.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    } else if (X11Desktop* x = x11()) {
        x->setAbove(window);
    } else if (QWindow* handle = window->windowHandle()) {
        handle->setFlag(Qt::WindowStaysOnTopHint, true);
    }
    window->show();
    window->raise();
    // The map request goes to the server now rather than when the event loop next comes
    // round, so the window manager maps the window while the program goes on.
    if (X11Desktop* x = x11())
        x->flush();
}

void LinuxPlatform::setDock(QWidget* window, DockEdge edge)
{
    if (!window->internalWinId()) {
        // Before the window exists only its type can be chosen; the strut follows once it is
        // created, before it is first mapped.
        window->setAttribute(Qt::WA_X11NetWmWindowTypeDock, true);
        return;
    }
    if (X11Desktop* x = x11()) {
        if (!m_dock)
            m_dock = std::make_unique<DockKeeper>(*x);
        m_dock->keep(window, edge);
    }
}

void LinuxPlatform::keepOffTaskbar(QWidget* window)
{
    window->installEventFilter(m_offTaskbar.get());
    if (window->isVisible())
        if (X11Desktop* x = x11())
            x->setSkipTaskbar(window);
}

MessageResult LinuxPlatform::messageBox(QWidget* parent, const QString& text, const QString& title,
                                        MessageIcon icon, MessageButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // Messages hold names of files and entries: they are shown as text, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // Messages must never hide behind the bar, which stays above everything else.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // A short message would make a box too narrow for its title, which the window manager
    // then cuts short: the box is made as wide as its title needs.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()); grid)
        grid->addItem(new QSpacerItem(captionRoom(title, captionButtonWidth(), captionHeight()), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Minimum),
                      0, 0, 1, std::max(1, grid->columnCount()));
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MessageResult::Ok;
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    default:
        return MessageResult::Cancel;
    }
}

void LinuxPlatform::beep()
{
    QApplication::beep();
}

void LinuxPlatform::showHelpContents()
{
    HelpViewer* viewer = HelpViewer::showContents();
    // Closing the help window destroys it; what it held goes back as a form's does.
    if (viewer && !viewer->property("releasesMemory").toBool()) {
        viewer->setProperty("releasesMemory", true);
        QObject::connect(viewer, &QObject::destroyed, &m_release, [this] { releaseFreedMemory(); });
    }
}

void LinuxPlatform::yield()
{
    QCoreApplication::processEvents();
}

void LinuxPlatform::endProgram(int exitCode)
{
    m_ended = true;
    m_exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

QDateTime LinuxPlatform::now() const
{
    return QDateTime::currentDateTime();
}

qint64 LinuxPlatform::msecsSinceEpoch() const
{
    // No local time: the C library would look at the time zone file each time.
    return QDateTime::currentMSecsSinceEpoch();
}

WindowHandle LinuxPlatform::activeWindow()
{
    return m_windows->activeWindow();
}

WindowHandle LinuxPlatform::parentWindow(WindowHandle window)
{
    return m_windows->parentWindow(window);
}

QString LinuxPlatform::windowText(WindowHandle window)
{
    return m_windows->windowText(window);
}

void LinuxPlatform::watchActiveWindow(QObject* receiver, std::function<void()> changed)
{
    m_windows->watch(receiver, std::move(changed));
}

void LinuxPlatform::releaseFreedMemory()
{
    // A moment later: a closed window is destroyed only when the event loop comes round.
    if (qApp && !m_release.isActive())
        m_release.start(kReleaseDelayMs);
}

int LinuxPlatform::freeResources()
{
    // Without the figure the gauge shows 0, which leaves it at its design state.
    return std::max(0, m_memInfo->freeMemoryPercent());
}

std::int64_t LinuxPlatform::availableMemoryBytes()
{
    return m_memInfo->availableMemoryBytes();
}

QVersionNumber LinuxPlatform::kernelVersion()
{
    // "6.1.0-18-amd64": the numbers before the first character that is not part of them.
    return QVersionNumber::fromString(QSysInfo::kernelVersion());
}

QVersionNumber LinuxPlatform::windowSystemVersion()
{
    if (X11Desktop* x = x11()) {
        // X.Org numbers its releases major * 10000000 + minor * 100000 + patch * 1000; the
        // server of release 21.1 calls itself 1.21.1.
        const std::uint32_t r = x->serverRelease();
        if (r >= 10000000)
            return QVersionNumber(int(r / 10000000), int(r / 100000 % 100), int(r / 1000 % 100));
        if (r > 0)
            return QVersionNumber(int(r));
    }
    return QVersionNumber::fromString(QString::fromLatin1(qVersion()));
}

QString LinuxPlatform::findExecutable(const QString& name) const
{
    return QStandardPaths::findExecutable(name);
}

DesktopFolders LinuxPlatform::desktopFolders() const
{
    return desktopFoldersFrom([](const char* name) { return qEnvironmentVariable(name); },
                              QDir::homePath());
}

bool LinuxPlatform::startProgram(const QString& program, const QStringList& arguments,
                                 const QString& workingDirectory, QString* error)
{
    return startDetachedProcess(program, arguments, workingDirectory, error);
}

void LinuxPlatform::requestSessionEnd(SessionEnd kind,
                                      std::function<void(const SessionEndAnswer& answer)> done)
{
    // login1 ends every process of the session without asking, so it is only asked when no
    // session manager runs that would ask each program first.
    DesktopSession(QDBusConnection::sessionBus())
        .requestSessionEnd(kind, [kind, done](bool found, const QString& error) {
            if (found) {
                done({error, true});
                return;
            }
            Login1(QDBusConnection::systemBus()).requestSessionEnd(kind, [done](const QString& e) {
                done({e, false});
            });
        });
}

int LinuxPlatform::iconCount(const QString& file)
{
    return icons::countIcons(file);
}

QImage LinuxPlatform::extractIcon(const QString& file, int index)
{
    return icons::loadIcon(file, index);
}

std::unique_ptr<SerialLine> LinuxPlatform::openSerialPort(int number, QString* error)
{
    // The port links live beside the settings file, so they follow $XDG_CONFIG_HOME.
    return SerialPorts(profileDirectory()).openSerialPort(number, error);
}

} // namespace kestrel
