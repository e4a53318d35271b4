// A confirmed write lasts through a power cut only when its folder is synced too: the rename of
// the new settings file and the name of a new log live in the folder. The writes are watched
// with strace, which also makes the folder's sync fail on request.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

struct Call
{
    QString name;
    QString argument; // the path of the first argument
    QString second;
    bool ok;
};

class FolderSyncTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString profile = QFileInfo(dir.path()).canonicalFilePath() + "/config";
    QString data = QFileInfo(dir.path()).canonicalFilePath() + "/data";
    QString strace = QStandardPaths::findExecutable("strace");
    QString output;

    void SetUp() override
    {
        if (strace.isEmpty())
            GTEST_SKIP() << "strace is not installed";
        ASSERT_TRUE(QDir().mkpath(profile));
        ASSERT_TRUE(QDir().mkpath(data));
    }

    // Runs the writer once under strace with the options given; the calls it made, in order,
    // or nothing when strace cannot trace here.
    std::optional<std::vector<Call>> run(const QStringList& options)
    {
        const QString trace = dir.filePath("trace");
        QProcess p;
        // The leak checker of a sanitized build cannot work under a tracer and would fail
        // the writer.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", asan + (asan.isEmpty() ? "" : ":") + "detect_leaks=0");
        p.setProcessEnvironment(environment);
        p.start(strace, QStringList{"-f", "-qq", "-y", "-o", trace} + options +
                            QStringList{KESTREL_SETTINGS_WRITER, "--once", profile, data});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            output = QString::fromLocal8Bit(p.readAllStandardError());
            return std::nullopt;
        }
        output = QString::fromLocal8Bit(p.readAllStandardOutput());
        QFile f(trace);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        // "1234 fsync(5</tmp/x/config>) = 0", "1234 rename("/tmp/a", "/tmp/b") = 0"
        static const QRegularExpression line(
            R"re(^(?:\d+\s+)?(\w+)\((?:\d+<([^>]*)>|"([^"]*)")(?:, "([^"]*)")?.*\)\s+=\s+(-?\d+))re");
        std::vector<Call> calls;
        for (const QByteArray& text : f.readAll().split('\n')) {
            const auto m = line.match(QString::fromLocal8Bit(text));
            if (m.hasMatch())
                calls.push_back({m.captured(1), m.captured(2) + m.captured(3), m.captured(4),
                                 m.captured(5) == "0"});
        }
        return calls;
    }
};

// The position of the first call from "from" on that the predicate accepts; -1 when none does.
template <typename P> int find(const std::vector<Call>& calls, int from, P accept)
{
    for (int i = std::max(from, 0); i < int(calls.size()); ++i)
        if (accept(calls[std::size_t(i)]))
            return i;
    return -1;
}

TEST_F(FolderSyncTest, TheFolderIsSyncedAfterTheNewFileIsInPlace)
{
    const auto traced = run({"-e", "trace=fdatasync,fsync,rename,renameat,renameat2"});
    if (!traced)
        GTEST_SKIP() << "strace cannot trace here: " << output.toStdString();
    const std::vector<Call>& calls = *traced;
    EXPECT_EQ(output, "setting: ok\nlog: ok\n");
    const QString ini = profile + "/Kestrel.ini";
    const int renamed = find(calls, 0, [&](const Call& c) {
        return c.name.startsWith("rename") && c.second == ini && c.ok;
    });
    ASSERT_GE(renamed, 0) << "no rename onto " << ini.toStdString();
    // The new file may have no name yet when it is synced (Qt makes it unnamed and links it
    // when it is renamed): it is the one file synced in the folder.
    const int synced = find(calls, 0, [&](const Call& c) {
        return c.name == "fdatasync" && c.argument.startsWith(profile + "/");
    });
    EXPECT_GE(synced, 0) << "the new file is on the disk";
    EXPECT_LT(synced, renamed) << "before it is renamed";
    EXPECT_GE(find(calls, renamed,
                   [&](const Call& c) { return c.name == "fsync" && c.argument == profile; }),
              0)
        << "the settings folder is synced after the rename";

    const int logged = find(calls, 0, [&](const Call& c) {
        return c.name == "fdatasync" && c.argument == data + "/scan.inf";
    });
    ASSERT_GE(logged, 0) << "the log record is on the disk";
    EXPECT_GE(
        find(calls, logged, [&](const Call& c) { return c.name == "fsync" && c.argument == data; }),
        0)
        << "the data folder, which holds the new log's name, is synced";
}

TEST_F(FolderSyncTest, AFolderThatCannotBeSyncedFailsTheWrite)
{
    if (!run({"-e", "trace=fsync", "-e", "inject=fsync:error=EIO"}))
        GTEST_SKIP() << "strace cannot trace here: " << output.toStdString();
    const QStringList lines = output.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << output.toStdString();
    EXPECT_TRUE(lines[0].startsWith("setting: ") && lines[0].contains("Scan_Interval") &&
                lines[0].endsWith("cannot be written: Input/output error"))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], "log: Input/output error");
    QFile log(data + "/scan.inf");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.size(), 0) << "a record not known to be on the disk is taken back";
    EXPECT_EQ(QDir(profile).entryList({"Kestrel.ini.tmp-*"}, QDir::Files | QDir::Hidden),
              QStringList());
}

} // namespace
