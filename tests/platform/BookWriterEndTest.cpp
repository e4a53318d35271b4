#include "FileContent.h"
#include "addressbook/AddressRecord.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <thread>

using kestrel::test::contentOf;
using namespace kestrel;

namespace {

// SIGTERM and SIGHUP, which a program gets when its session or terminal ends, come in the
// middle of book writes: the writer finishes the write under way and ends cleanly, so the
// book holds every round it was told of and no temporary file is ever left, not even one
// the next start would remove.
TEST(BookWriterEnd, ASignalToEndLetsTheWriteUnderWayFinish)
{
    QTemporaryDir dir;
    const QString book = dir.filePath("address.whi");
    // A book of a few thousand entries, so that a write takes a while and signals land inside.
    QByteArray initial;
    for (int i = 0; i < 5000; ++i)
        initial += QByteArray(makeAddressRecord({"Old", QString::number(i)}).bytes.data(),
                              AddressRecord::kSize);
    {
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(initial);
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    int rounds = 0;
    for (int run = 0; run < 30; ++run) {
        QProcess child;
        child.start(KESTREL_BOOK_WRITER, {dir.path()});
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.errorString().toStdString();
        ASSERT_EQ(child.readLine().trimmed(), "ready");
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        ::kill(pid_t(child.processId()), run % 2 ? SIGHUP : SIGTERM);
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::NormalExit)
            << "run " << run << ": ended by the signal, not by itself (seed " << seed << ")";
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

        // The book is the old entries and then the rounds, each whole and in order.
        const QByteArray now = contentOf(book);
        ASSERT_TRUE(now.startsWith(initial));
        ASSERT_EQ((now.size() - initial.size()) % AddressRecord::kSize, 0);
        const int count = int((now.size() - initial.size()) / AddressRecord::kSize);
        ASSERT_GE(count, rounds) << "run " << run << ": a round that was written is lost";
        rounds = count;
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(left, QStringList{"address.whi"})
            << "run " << run << ": " << left.join(' ').toStdString();
    }
    std::cout << "30 signals, " << rounds << " writes, no temporary file left (seed " << seed
              << ")\n";
}

} // namespace
