/*
 * Drives serial lines against a pseudo-terminal that stands in for the modem, checking which
 * device a port number leads to, what a write delivers or reports, and how lock files settle who
 * may use a device. A typical test links the terminal's device into a temporary configuration
 * folder as com1, opens port 1 there, writes, and reads the bytes back at the other end. A write
 * reports through a callback from the event loop, so events have to be processed before its
 * outcome can be judged. Lock files belong to the device rather than to that folder, so a test
 * that makes one by hand also removes it.
 */
#include "platform/linux/SerialPorts.h"

#include "FileAge.h"
#include "PseudoTerminal.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/SerialLock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace kestrel;
using kestrel::test::AccessDenied;
using kestrel::test::ForeignLock;
using kestrel::test::PseudoTerminal;

namespace {

// Ends in a bare carriage return, so a line that translated line ends would fail the byte-for-byte
// comparisons.
const QByteArray kDial = QByteArrayLiteral("ATDT555-1234\r");

// Not empty, so silence fails a check for success, and unlike any message of the line, so a test
// can tell silence from a refusal.
const QString kNoAnswer = QStringLiteral("(the line never said how the write went)");

// Writes through the line and runs the event loop until the line says how the write went:
// the error, empty when all went out.
QString written(SerialLine& line, const QByteArray& bytes, int timeoutMs)
{
    // Disengaged means "not told yet", which an empty string could not say because it stands for
    // success.
    std::optional<QString> outcome;
    line.write(bytes, timeoutMs, [&outcome](const QString& error) { outcome = error; });
    // The wait outlasts the write's own limit by 30 s, so a stuck write is ended by the line and
    // not by this loop: for 200 ms the loop gives up after 30200 ms.
    const QDeadlineTimer bound(timeoutMs + 30000);
    while (!outcome && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return outcome.value_or(kNoAnswer);
}

// A fresh configuration folder with the kestrel folder for port links, open to other users
// so that a test may take its own rights away from the device alone.
class SerialPortsTest : public ::testing::Test
{
protected:
    // Runs before each test. A failed assertion here makes gtest skip the test's body, so the
    // tests may rely on the folder and the terminal.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(QDir().mkpath(linkDir()));
        ::chmod(QFile::encodeName(config.path()).constData(), 0755);
        ::chmod(QFile::encodeName(linkDir()).constData(), 0755);
        ASSERT_TRUE(modem.isOpen()) << "no pseudo-terminal";
    }

    QString linkDir() const { return config.filePath(QStringLiteral("kestrel")); }
    // For example link(2) is kestrel/com2 inside the configuration folder, the name under which
    // port 2 is looked up.
    QString link(int n) const { return QStringLiteral("%1/com%2").arg(linkDir()).arg(n); }

    // The SerialPorts object lives for this one call, so the line it returns has to work without
    // it.
    std::unique_ptr<SerialLine> open(int n, QString* error)
    {
        return SerialPorts(config.path()).openSerialPort(n, error);
    }

    // Deleted with its contents when the fixture goes, so links, pipes and files made in it need
    // no cleanup in the tests.
    QTemporaryDir config;
    PseudoTerminal modem;
};

// Without a link, port n is /dev/ttyS(n-1), so 1 gives ttyS0 and 4 gives ttyS3. With a link the
// answer is the device it leads to, and if that device is gone, the path of the link itself.
TEST_F(SerialPortsTest, APortIsTheUsersLinkOrElseTheBuiltInPort)
{
    PseudoTerminal other;
    ASSERT_TRUE(modem.linkAs(link(2)));
    ASSERT_TRUE(other.linkAs(link(9)));
    // QFile::link does not look for its target, so this link dangles from the start.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/ttyACM0"), link(3)));
    const struct
    {
        int number;
        QString path;
    } cases[] = {
        {1, "/dev/ttyS0"},
        {4, "/dev/ttyS3"},
        {2, modem.devicePath()},
        {9, other.devicePath()},
        // An unplugged modem must not send the call to the built-in port instead.
        {3, link(3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialDevicePath(config.path(), c.number), c.path) << c.number;
}

TEST_F(SerialPortsTest, SendsExactlyTheBytesAtTheDefaultLineSettings)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();

    // A pseudo-terminal keeps the termios settings it is given although it has no real speed, so
    // what the line set can be read back from the device side.
    termios t{};
    ASSERT_EQ(tcgetattr(modem.deviceFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB) << "no parity";
    EXPECT_FALSE(t.c_cflag & CSTOPB) << "one stop bit";
    EXPECT_FALSE(t.c_cflag & CRTSCTS) << "no hardware flow control";
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF)) << "no software flow control";
    // The kernel applies OCRNL, which would turn the carriage return into a newline, only while
    // OPOST is set, so this one bit covers it.
    EXPECT_FALSE(t.c_oflag & OPOST) << "the carriage return is not turned into a line end";

    ASSERT_EQ(written(*line, kDial, 3000), "");
    EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
    line->close();
    // Two checks are needed because kNoAnswer is not empty either: this one alone would also pass
    // if the callback never ran.
    EXPECT_NE(written(*line, kDial, 3000), "") << "a closed line sends nothing";
    EXPECT_NE(written(*line, kDial, 3000), kNoAnswer) << "and says so";
    EXPECT_EQ(modem.readAvailable(), QByteArray());
}

// Port 1 is linked as a decoy: a platform that ignored the number, or took the first link it
// found, would send the bytes to the wrong terminal.
TEST_F(SerialPortsTest, ThePlatformFindsThePortLinksBesideTheSettings)
{
    PseudoTerminal com4;
    ASSERT_TRUE(modem.linkAs(link(1)));
    ASSERT_TRUE(com4.linkAs(link(4)));
    // qgetenv gives a null array for an unset variable and an empty one for a variable set to
    // nothing, which lets the restoring code below tell the two apart.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    LinuxPlatform platform;
    QString error;
    auto line = platform.openSerialPort(4, &error);
    // Restored before the next assertion, since a failing ASSERT leaves the function and later
    // tests in this process would inherit the temporary folder.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    ASSERT_TRUE(line) << error.toStdString();
    ASSERT_EQ(written(*line, kDial, 3000), "");
    EXPECT_EQ(com4.readAtLeast(kDial.size()), kDial);
    EXPECT_EQ(modem.readAvailable(), QByteArray()) << "COM4 is not COM1";
}

TEST_F(SerialPortsTest, APortThatCannotBeOpenedSaysWhy)
{
    QFile plain(config.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A blocking open of a named pipe for one direction waits for the other end, so this case also
    // shows that opening a port does not hang.
    const QString fifo = config.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct
    {
        const char* name;
        QString target; // empty: no link at all
        int number;
    } cases[] = {
        {"a link to a device that is gone", "/nonexistent/ttyACM0", 1},
        {"a link to a plain file", plain.fileName(), 1},
        {"a link to a named pipe nobody reads", fifo, 1},
        {"a link to a folder", config.path(), 1},
        {"a link to a device that is no terminal", "/dev/null", 1},
        {"no port 0", {}, 0},
        {"no port 10", {}, 10},
    };
    for (const auto& c : cases) {
        // Removes the previous case's link. On a symbolic link this deletes the link and leaves
        // the target alone, which matters for the folder and for /dev/null.
        QFile::remove(link(1));
        // Ports 0 and 10 get no link, so it is the number alone that has to be refused.
        if (!c.target.isEmpty()) {
            ASSERT_TRUE(QFile::link(c.target, link(1))) << c.name;
        }
        QString error;
        EXPECT_EQ(open(c.number, &error), nullptr) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        if (c.number == 1) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("COM1 ("))) << error.toStdString();
        }
    }
    // A gone device is named by the link the user made.
    QFile::remove(link(1));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/ttyACM0"), link(1)));
    QString error;
    // The returned pointer is dropped because the message is what counts: it must contain the com1
    // path, which the user can find and mend, whatever it says about the target.
    open(1, &error);
    EXPECT_TRUE(error.contains(link(1))) << error.toStdString();
}

// The two programs reach the device by different names, so the clash can be noticed only if the
// line resolves its link first. The message names the device, not the link.
TEST_F(SerialPortsTest, APortHeldByAnotherProgramIsInUse)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    // Another program that opens the device by its own name, not through our link.
    auto other = std::make_unique<QSerialPort>(modem.devicePath());
    ASSERT_TRUE(other->open(QIODevice::ReadWrite)) << other->errorString().toStdString();
    QString error;
    EXPECT_EQ(open(1, &error), nullptr);
    EXPECT_TRUE(error.contains(modem.devicePath())) << error.toStdString();

    // Destroying the QSerialPort closes it. The opening that follows also shows that the refused
    // attempt left nothing behind that would block the next one.
    other.reset();
    auto line = open(1, &error);
    ASSERT_TRUE(line) << "free again once the other program let go: " << error.toStdString();
    ASSERT_EQ(written(*line, kDial, 3000), "");
    EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
}

TEST_F(SerialPortsTest, AnOpenPortIsOursAloneUntilClosed)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();
    EXPECT_EQ(open(1, &error), nullptr) << "a second opening while it is open fails";
    QSerialPort other(modem.devicePath());
    EXPECT_FALSE(other.open(QIODevice::ReadWrite)) << "other programs find it in use";

    line->close();
    EXPECT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    // Has to let go first, or the next opening would be refused on account of this test's own
    // QSerialPort.
    other.close();
    // The new line is opened before the assignment destroys the old object, so destroying a line
    // that was already closed must not disturb the new line's hold on the same device.
    line = open(1, &error);
    EXPECT_TRUE(line) << error.toStdString();
    line.reset();
    EXPECT_TRUE(other.open(QIODevice::ReadWrite)) << "destroying the line closes it";
}

TEST_F(SerialPortsTest, APortThisUserMayNotOpenIsRefused)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    {
        // The rights are missing only within this block. They have to be back for the last check,
        // which shows that the refusal came from them and left no lock behind.
        AccessDenied denied(modem.devicePath());
        ASSERT_TRUE(denied.active()) << "cannot take the rights to the device away";
        EXPECT_EQ(open(1, &error), nullptr);
    }
    EXPECT_TRUE(error.contains(modem.devicePath())) << error.toStdString();
    // Leaves out the first letter so that the system's "Permission denied" matches in either case.
    EXPECT_TRUE(error.contains(QStringLiteral("ermission"))) << error.toStdString();
    EXPECT_TRUE(open(1, &error)) << "with the rights back it opens: " << error.toStdString();
}

TEST_F(SerialPortsTest, AWriteTheDeviceDoesNotTakeInTimeFailsAndLeavesNothingBehind)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();
    // With the terminal stuffed until it takes no more, the write below cannot go out and has to
    // run into its limit.
    ASSERT_GT(modem.fill(), 0);

    error = written(*line, kDial, 200);
    EXPECT_TRUE(error.contains(QStringLiteral("200 ms"))) << error.toStdString();

    // Once the other end reads again, the failed command must not follow after all.
    QByteArray drained = modem.readAvailable();
    // Alternates events and reads: the reads make room in the terminal, and the events give the
    // line its chance to send anything it still holds. One round might end before leftover bytes
    // came through.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        drained += modem.readAvailable();
    }
    EXPECT_FALSE(drained.contains("ATDT"));
    ASSERT_EQ(written(*line, kDial, 3000), "") << "the line still works";
    // Compares the end only, because filler may still arrive ahead of the command.
    EXPECT_TRUE(modem.readAtLeast(kDial.size()).endsWith(kDial));
}

// The lock file of a device, as another program of this machine sees it.
QByteArray lockFileContent(const QString& device)
{
    // A missing file and an empty one both give an empty array, so tests that care about the
    // difference ask lockFileExists.
    QFile f(ForeignLock::lockPathFor(device));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool lockFileExists(const QString& device)
{
    return QFileInfo::exists(ForeignLock::lockPathFor(device));
}

// Pairs each of the three lock forms with a fresh and an hour-old file. Age must not count against
// a lock whose process still runs, since a program may keep a port open for hours.
TEST_F(SerialPortsTest, ALockOfAProgramThatRunsMeansInUseAndIsLeftAsItIs)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    const struct
    {
        const char* name;
        ForeignLock::Form form;
        int ageSeconds;
    } cases[] = {
        {"ten characters, just written", ForeignLock::Form::Text, 0},
        {"ten characters, an hour old", ForeignLock::Form::Text, 3600},
        {"binary, just written", ForeignLock::Form::Binary, 0},
        {"binary, an hour old", ForeignLock::Form::Binary, 3600},
        {"Qt's own with another program's name", ForeignLock::Form::Qt, 0},
        {"Qt's own, an hour old", ForeignLock::Form::Qt, 3600},
    };
    for (const auto& c : cases) {
        ForeignLock other(modem.devicePath(), c.form);
        ASSERT_TRUE(other.holding()) << c.name << ": cannot write " << other.path().toStdString();
        if (c.ageSeconds)
            test::makeOlder(other.path(), c.ageSeconds);
        const QByteArray before = other.content();
        const QFileInfo was(other.path());
        QString error;
        auto line = open(1, &error);
        EXPECT_EQ(line, nullptr) << c.name;
        EXPECT_TRUE(error.contains(other.path())) << c.name << ": " << error.toStdString();
        EXPECT_EQ(other.content(), before) << c.name << ": the other program's lock is its own";
        const QFileInfo now(other.path());
        EXPECT_EQ(now.lastModified(), was.lastModified()) << c.name;
        EXPECT_EQ(now.fileTime(QFileDevice::FileMetadataChangeTime),
                  was.fileTime(QFileDevice::FileMetadataChangeTime))
            << c.name << ": not replaced either";
        // A refused opening must not have sent anything to the device, which the other program is
        // using.
        EXPECT_EQ(modem.readAvailable(), QByteArray()) << c.name;
    }
}

TEST_F(SerialPortsTest, ALockOfAProgramThatHasEndedIsTakenOver)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    for (auto form : {ForeignLock::Form::Text, ForeignLock::Form::Binary, ForeignLock::Form::Qt}) {
        ForeignLock crashed(modem.devicePath(), form);
        ASSERT_TRUE(crashed.holding());
        // The process is gone but its file stays, as after a crash. The owner's end is the one
        // thing that sets this case apart from the locks that must be respected.
        crashed.endProcess();
        QString error;
        auto line = open(1, &error);
        ASSERT_TRUE(line) << int(form) << ": " << error.toStdString();
        // Ours, in the form serial programs write, so that every one of them can read it.
        EXPECT_TRUE(
            lockFileContent(modem.devicePath())
                .startsWith(QByteArray::number(qint64(::getpid())).rightJustified(10) + '\n'))
            << lockFileContent(modem.devicePath()).toStdString();
        ASSERT_EQ(written(*line, kDial, 3000), "");
        EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
        // Giving the port up before the next round matters: that round writes a foreign lock for
        // the same device.
        line.reset();
        EXPECT_FALSE(lockFileExists(modem.devicePath())) << "ours goes with the line";
    }
}

TEST(SerialLockFiles, TheProcessIdIsReadInEachFormSerialProgramsWrite)
{
    // Lays out the id as its four raw bytes in the machine's own order, as a program that writes
    // the integer itself would.
    auto binary = [](qint32 pid) {
        return QByteArray(reinterpret_cast<const char*>(&pid), sizeof pid);
    };
    // A pid of 0 means that the content names no process. Four bytes could be either form, so text
    // is preferred where it reads as a number: "123\n" is 123, while the raw bytes of 18869
    // contain no digits and are taken as binary.
    const struct
    {
        const char* name;
        QByteArray content;
        pid_t pid;
    } cases[] = {
        {"ten characters and a newline", "     18869\n", 18869},
        {"ten characters, no newline", "     18869", 18869},
        {"a carriage return as well", "     18869\r\n", 18869},
        {"leading tabs", "\t\t18869\n", 18869},
        {"Qt's own", "18869\ncutecom\nhost\n3d12\nboot\n", 18869},
        {"binary", binary(18869), 18869},
        {"a text of four bytes is text", "123\n", 123},
        {"empty", "", 0},
        {"blanks only", "          \n", 0},
        {"not a number", "minicom\n", 0},
        {"a number followed by letters", "18869abc\n", 0},
        {"negative", "    -18869\n", 0},
        {"zero", "         0\n", 0},
        {"binary zero", binary(0), 0},
        {"binary negative", binary(-5), 0},
        {"beyond any process id", "99999999999999999999\n", 0},
        {"five bytes are no binary id", QByteArray("\x01\x02\x03\x04\x05", 5), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serialLockOwner(c.content), c.pid) << c.name;

    // The leading /dev/ is dropped and each slash left becomes an underscore, so pts/3 gives pts_3
    // and the lock stays a single file in the lock folder.
    EXPECT_EQ(serialLockPath("/run/lock", "/dev/pts/3"), "/run/lock/LCK..pts_3");
    EXPECT_EQ(serialLockPath("/run/lock", "/dev/ttyS0"), "/run/lock/LCK..ttyS0");
    EXPECT_EQ(serialLockPath("/run/lock", "/dev/serial/by-id/usb-modem"),
              "/run/lock/LCK..serial_by-id_usb-modem");
    // The id is padded to ten characters, here six blanks and four digits, and the line below
    // reads it back from the same content.
    EXPECT_EQ(serialLockContent(1230, "kestrel", "desk"), "      1230\nkestrel\ndesk\n");
    EXPECT_EQ(serialLockOwner(serialLockContent(1230, "kestrel", "desk")), 1230);
}

// A lock without a readable owner cannot be shown to be abandoned, so the port counts as in use
// and the lock stays in place for its maker.
TEST_F(SerialPortsTest, ALockFileThatNamesNoProcessMeansInUseAndStays)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    const QString lock = ForeignLock::lockPathFor(modem.devicePath());
    const QString elsewhere = config.filePath(QStringLiteral("elsewhere"));
    const struct
    {
        const char* name;
        std::function<bool()> make;
    } cases[] = {
        // Another program may have made it and not yet written its id.
        {"an empty file",
         [&] {
             QFile f(lock);
             // NewOnly fails if the file exists, so a lock left over from an earlier case stops
             // the test instead of being mistaken for this one's.
             return f.open(QIODevice::NewOnly);
         }},
        {"garbage",
         [&] {
             QFile f(lock);
             return f.open(QIODevice::NewOnly) && f.write("locked by me\n") > 0;
         }},
        {"a folder", [&] { return QDir().mkdir(lock); }},
        {"a link to a lock of a process that has ended",
         [&] {
             QFile f(elsewhere);
             // The number is far above the highest process id Linux gives out, so no process can
             // have it. As a plain file this lock would be taken over; being a link is what
             // protects it.
             return f.open(QIODevice::WriteOnly) && f.write("2147483646\n") > 0 &&
                    QFile::link(elsewhere, lock);
         }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.make()) << c.name;
        const QFileInfo before(lock);
        QString error;
        EXPECT_EQ(open(1, &error), nullptr) << c.name;
        EXPECT_TRUE(error.contains(lock)) << c.name << ": " << error.toStdString();
        const QFileInfo after(lock);
        EXPECT_TRUE(after.exists() || after.isSymLink()) << c.name;
        EXPECT_EQ(after.fileTime(QFileDevice::FileMetadataChangeTime),
                  before.fileTime(QFileDevice::FileMetadataChangeTime))
            << c.name;
        // One of these two calls fits what the case made, a file or link or else a folder, and the
        // other simply fails.
        QFile::remove(lock);
        QDir().rmdir(lock);
    }
    QString error;
    EXPECT_TRUE(open(1, &error)) << "without it the port opens: " << error.toStdString();
}

// The write is bound to fail here; the point is that it fails from the event loop, with timers
// still served, and not inside write().
TEST_F(SerialPortsTest, AWriteToAFullLineWaitsInTheEventLoop)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();
    ASSERT_GT(modem.fill(), 0);

    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    // At 5 ms a beat there is room for some 80 ticks within the 400 ms limit, yet one is enough
    // below, so a slow machine does not fail the test.
    beat.start(5);
    std::optional<QString> outcome;
    int ticksWhenTold = -1;
    line->write(kDial, 400, [&](const QString& e) {
        outcome = e;
        ticksWhenTold = ticks;
    });
    EXPECT_FALSE(outcome) << "write returns before the device has taken the bytes";
    const QDeadlineTimer bound(30000);
    while (!outcome && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->contains(QStringLiteral("400 ms"))) << outcome->toStdString();
    EXPECT_GT(ticksWhenTold, 0) << "timers ran while the write waited";
}

// Runs once with close() and once with destruction. In both cases the port is given up at once,
// the callback stays silent, and the pending bytes are dropped.
TEST_F(SerialPortsTest, ClosingTheLineEndsAWriteUnderWay)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    for (bool destroy : {false, true}) {
        QString error;
        auto line = open(1, &error);
        ASSERT_TRUE(line) << error.toStdString();
        ASSERT_GT(modem.fill(), 0);
        bool told = false;
        line->write(kDial, 200, [&told](const QString&) { told = true; });
        if (destroy)
            line.reset();
        else
            line->close();
        EXPECT_FALSE(lockFileExists(modem.devicePath())) << destroy;
        // Past the write's time limit, nothing comes of it.
        const QDeadlineTimer past(600);
        while (!past.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        EXPECT_FALSE(told) << destroy;
        QByteArray drained;
        for (int i = 0; i < 20; ++i)
            drained += modem.readAvailable();
        EXPECT_FALSE(drained.contains("ATDT")) << destroy;
    }
}

TEST_F(SerialPortsTest, TheWriterMayDestroyTheLineWhenTold)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();
    std::optional<QString> outcome;
    // The callback destroys the very line that is calling it, so the line may not touch its own
    // members after the call returns.
    line->write(kDial, 3000, [&](const QString& e) {
        outcome = e;
        line.reset();
    });
    const QDeadlineTimer bound(30000);
    while (!outcome && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // A disengaged optional equals no string, so this fails both on an error and when the callback
    // was never run.
    EXPECT_EQ(outcome, QString());
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
    EXPECT_FALSE(lockFileExists(modem.devicePath()));
}

TEST_F(SerialPortsTest, OneWriteAtATime)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();
    ASSERT_GT(modem.fill(), 0);
    // The full terminal keeps this write pending, and its limit of 5000 ms is far beyond the 100
    // ms of the second one. That one must therefore be refused for being second, not for being
    // late.
    line->write(kDial, 5000, [](const QString&) {});
    EXPECT_TRUE(written(*line, "ATH\r", 100).contains(QStringLiteral("under way")));
}

TEST_F(SerialPortsTest, OurLockIsRemovedWhenTheLineCloses)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();
    EXPECT_TRUE(lockFileExists(modem.devicePath()));
    line->close();
    EXPECT_FALSE(lockFileExists(modem.devicePath())) << "closed";
    // Closing again and then destroying the closed line must both be harmless.
    line->close();
    line.reset();
    EXPECT_FALSE(lockFileExists(modem.devicePath()));

    // A device that opens but is no serial line: the lock made for it goes too.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), link(2)));
    // /dev/null can be opened but refuses terminal settings, so the failure comes at a point where
    // the lock may already have been made.
    EXPECT_EQ(open(2, &error), nullptr);
    EXPECT_FALSE(lockFileExists(QStringLiteral("/dev/null"))) << error.toStdString();
}

} // namespace
