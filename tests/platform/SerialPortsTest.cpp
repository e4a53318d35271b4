#include "platform/linux/SerialPorts.h"

#include "PseudoTerminal.h"
#include "platform/linux/LinuxPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

using namespace kestrel;
using kestrel::test::AccessDenied;
using kestrel::test::PseudoTerminal;

namespace {

const QByteArray kDial = QByteArrayLiteral("ATDT555-1234\r");

// A fresh configuration folder with the kestrel folder for port links, open to other users
// so that a test may take its own rights away from the device alone.
class SerialPortsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(QDir().mkpath(linkDir()));
        ::chmod(QFile::encodeName(config.path()).constData(), 0755);
        ::chmod(QFile::encodeName(linkDir()).constData(), 0755);
        ASSERT_TRUE(modem.isOpen()) << "no pseudo-terminal";
    }

    QString linkDir() const { return config.filePath(QStringLiteral("kestrel")); }
    QString link(int n) const { return QStringLiteral("%1/com%2").arg(linkDir()).arg(n); }

    std::unique_ptr<SerialLine> open(int n, QString* error)
    {
        return SerialPorts(config.path()).openSerialPort(n, error);
    }

    QTemporaryDir config;
    PseudoTerminal modem;
};

TEST_F(SerialPortsTest, APortIsTheUsersLinkOrElseTheBuiltInPort)
{
    PseudoTerminal other;
    ASSERT_TRUE(modem.linkAs(link(2)));
    ASSERT_TRUE(other.linkAs(link(9)));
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

    termios t{};
    ASSERT_EQ(tcgetattr(modem.deviceFd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
    EXPECT_EQ(cfgetispeed(&t), speed_t(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB) << "no parity";
    EXPECT_FALSE(t.c_cflag & CSTOPB) << "one stop bit";
    EXPECT_FALSE(t.c_cflag & CRTSCTS) << "no hardware flow control";
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF)) << "no software flow control";
    EXPECT_FALSE(t.c_oflag & OPOST) << "the carriage return is not turned into a line end";

    ASSERT_TRUE(line->write(kDial, 3000, &error)) << error.toStdString();
    EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
    line->close();
    EXPECT_FALSE(line->write(kDial, 3000, &error)) << "a closed line sends nothing";
    EXPECT_EQ(modem.readAvailable(), QByteArray());
}

TEST_F(SerialPortsTest, ThePlatformFindsThePortLinksBesideTheSettings)
{
    PseudoTerminal com4;
    ASSERT_TRUE(modem.linkAs(link(1)));
    ASSERT_TRUE(com4.linkAs(link(4)));
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    LinuxPlatform platform;
    QString error;
    auto line = platform.openSerialPort(4, &error);
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    ASSERT_TRUE(line) << error.toStdString();
    ASSERT_TRUE(line->write(kDial, 3000, &error)) << error.toStdString();
    EXPECT_EQ(com4.readAtLeast(kDial.size()), kDial);
    EXPECT_EQ(modem.readAvailable(), QByteArray()) << "COM4 is not COM1";
}

TEST_F(SerialPortsTest, APortThatCannotBeOpenedSaysWhy)
{
    QFile plain(config.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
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
        QFile::remove(link(1));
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
    open(1, &error);
    EXPECT_TRUE(error.contains(link(1))) << error.toStdString();
}

TEST_F(SerialPortsTest, APortHeldByAnotherProgramIsInUse)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    // Another program that opens the device by its own name, not through our link.
    auto other = std::make_unique<QSerialPort>(modem.devicePath());
    ASSERT_TRUE(other->open(QIODevice::ReadWrite)) << other->errorString().toStdString();
    QString error;
    EXPECT_EQ(open(1, &error), nullptr);
    EXPECT_TRUE(error.contains(modem.devicePath())) << error.toStdString();

    other.reset();
    auto line = open(1, &error);
    ASSERT_TRUE(line) << "free again once the other program let go: " << error.toStdString();
    ASSERT_TRUE(line->write(kDial, 3000, &error));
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
    other.close();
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
        AccessDenied denied(modem.devicePath());
        ASSERT_TRUE(denied.active()) << "cannot take the rights to the device away";
        EXPECT_EQ(open(1, &error), nullptr);
    }
    EXPECT_TRUE(error.contains(modem.devicePath())) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("ermission"))) << error.toStdString();
    EXPECT_TRUE(open(1, &error)) << "with the rights back it opens: " << error.toStdString();
}

TEST_F(SerialPortsTest, AWriteTheDeviceDoesNotTakeInTimeFailsAndLeavesNothingBehind)
{
    ASSERT_TRUE(modem.linkAs(link(1)));
    QString error;
    auto line = open(1, &error);
    ASSERT_TRUE(line) << error.toStdString();
    ASSERT_GT(modem.fill(), 0);

    EXPECT_FALSE(line->write(kDial, 200, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("200 ms"))) << error.toStdString();

    // Once the other end reads again, the failed command must not follow after all.
    QByteArray drained = modem.readAvailable();
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        drained += modem.readAvailable();
    }
    EXPECT_FALSE(drained.contains("ATDT"));
    ASSERT_TRUE(line->write(kDial, 3000, &error))
        << "the line still works: " << error.toStdString();
    EXPECT_TRUE(modem.readAtLeast(kDial.size()).endsWith(kDial));
}

} // namespace
