/*
 * Supplies folders, screen measures, window placement, message boxes and program control through
 * Qt, with X11Desktop used where Qt alone does not reach. The X11 connection is made on first need
 * by x11() and its outcome kept, so the window methods can ask for it freely and take another path
 * when it is null. What makeTopmost() and setDock() do depends on whether the widget has a native
 * window yet. The single-instance lock, once taken, stays in m_lock as long as this object keeps
 * it.
 */
#include "platform/posix/PosixPlatform.h"

#include "platform/posix/X11Desktop.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <unistd.h>

namespace kestrel {

PosixPlatform::PosixPlatform() = default;
PosixPlatform::~PosixPlatform() = default;

QString PosixPlatform::profileDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString PosixPlatform::programDirectory() const
{
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kestrel";
    // Created on each call if need be, so callers can write into it at once; an existing folder is
    // left as it is.
    QDir().mkpath(dir);
    return dir;
}

QString PosixPlatform::windowsDirectory() const
{
    return profileDirectory();
}

bool PosixPlatform::previousInstanceRunning()
{
    // This process already holds the lock. A second attempt would fail on its own lock and report
    // this copy as another one.
    if (m_lock)
        return false;
    // The user id in the file's name keeps users apart when the fallback folder is shared: user
    // 1000 locks kestrel-1000.lock.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    auto lock = std::make_unique<QLockFile>(
        QDir(dir).filePath(QStringLiteral("kestrel-%1.lock").arg(getuid())));
    // A lock left by a crashed copy is taken over (its process no longer exists); a live
    // copy keeps its lock however long it runs.
    lock->setStaleLockTime(0);
    // Does not wait. Only a lock held by another copy counts as a running instance; any other
    // error, such as a folder that cannot be written, gives false, so the program starts without a
    // lock.
    if (!lock->tryLock(0))
        return lock->error() == QLockFile::LockFailedError;
    // Kept as a member because QLockFile releases its lock when destroyed.
    m_lock = std::move(lock);
    return false;
}

int PosixPlatform::captionHeight() const
{
    // The Qt style's figure, which need not equal the frame the window manager draws.
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

int PosixPlatform::captionButtonWidth() const
{
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarButtonSize);
}

double PosixPlatform::twipsPerPixelX() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // An inch has 1440 twips, so 96 dots per inch give 1440 / 96 = 15. The same 15 serves when
    // there is no screen or it reports no density, which also avoids dividing by zero.
    return s && s->logicalDotsPerInchX() > 0 ? 1440.0 / s->logicalDotsPerInchX() : 15.0;
}

double PosixPlatform::twipsPerPixelY() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s && s->logicalDotsPerInchY() > 0 ? 1440.0 / s->logicalDotsPerInchY() : 15.0;
}

QSize PosixPlatform::screenSize() const
{
    const QScreen* s = QGuiApplication::primaryScreen();
    // The full geometry, including room taken by panels; the fixed size stands in when no screen
    // is attached.
    return s ? s->geometry().size() : QSize(640, 480);
}

X11Desktop* PosixPlatform::x11()
{
    if (!m_x11Probed) {
        // Set before connecting, so that a null result is kept too and not tried again on each
        // call.
        m_x11Probed = true;
        m_x11 = X11Desktop::connect();
    }
    return m_x11.get();
}

void PosixPlatform::makeTopmost(QWidget* window)
{
    // internalWinId() tells whether a native window exists without creating one.
    if (!window->internalWinId()) {
        // Not created yet: the window is made with the keep-above state from the start.
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    } else if (X11Desktop* x = x11()) {
        x->setAbove(window);
    } else if (QWindow* handle = window->windowHandle()) {
        // The flag goes to the QWindow, because changing it on the widget would hide the widget
        // and rebuild its window.
        handle->setFlag(Qt::WindowStaysOnTopHint, true);
    }
    window->show();
    window->raise();
}

// Needs a call after the native window exists to take full effect: before that, edge is not used
// and only the window type is set. Without X11 an existing window is left unchanged.
void PosixPlatform::setDock(QWidget* window, DockEdge edge)
{
    if (!window->internalWinId()) {
        // Before the window exists only its type can be chosen; the strut follows once it is
        // created, before it is first mapped.
        window->setAttribute(Qt::WA_X11NetWmWindowTypeDock, true);
        return;
    }
    if (X11Desktop* x = x11())
        x->setDock(window, edge);
}

MessageResult PosixPlatform::messageBox(QWidget* parent, const QString& text, const QString& title,
                                        MessageIcon icon, MessageButtons buttons)
{
    // exec() below runs its own event loop, so timers and other handlers can run before this
    // method returns.
    QMessageBox box(parent);
    box.setWindowTitle(title);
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
    // Any result other than the three named ones, Cancel included, is reported as Cancel, so
    // callers have one value for "not confirmed".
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

void PosixPlatform::beep()
{
    QApplication::beep();
}

void PosixPlatform::yield()
{
    // Handlers run inside this call, so callers must expect state to have changed when it returns.
    QCoreApplication::processEvents();
}

void PosixPlatform::endProgram(int exitCode)
{
    // exit() only asks the event loop to leave and then returns, so code after this call still
    // runs. It has no effect when no loop is running; the two members record the request in either
    // case.
    m_ended = true;
    m_exitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

QDateTime PosixPlatform::now() const
{
    return QDateTime::currentDateTime();
}

WindowHandle PosixPlatform::activeWindow()
{
    return 0;
}

WindowHandle PosixPlatform::parentWindow(WindowHandle)
{
    return 0;
}

QString PosixPlatform::windowText(WindowHandle)
{
    return {};
}

int PosixPlatform::freeResources()
{
    return 0;
}

QString PosixPlatform::findExecutable(const QString& name) const
{
    // Searches PATH for a bare name. An empty result means not found, which desktopEntryFields()
    // turns into a refusal.
    return QStandardPaths::findExecutable(name);
}

bool PosixPlatform::startProgram(const QString&, const QStringList&, const QString&, QString* error)
{
    *error = QStringLiteral("Starting programs is not available yet.");
    return false;
}

void PosixPlatform::requestSessionEnd(SessionEnd, std::function<void(const QString&)> done)
{
    done(QStringLiteral("Ending the session is not available yet."));
}

int PosixPlatform::iconCount(const QString&)
{
    return 0;
}

QImage PosixPlatform::extractIcon(const QString&, int)
{
    return {};
}

} // namespace kestrel
