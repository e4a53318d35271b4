#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kestrel::test {

// A small file system of its own (tmpfs at mountPoint), to be filled up: a full disk as the
// writers meet it, short writes included. Mounting needs root; elsewhere the test is skipped.
class SmallDiskTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString mountPoint = dir.filePath("small");
    bool mounted = false;

    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") !=
            0)
            GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override
    {
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    }

    // Takes up every free byte but the given number (rounded to pages).
    void fill(qint64 leave)
    {
        QFile filler(mountPoint + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        ASSERT_GT(filler.size(), leave);
        ASSERT_TRUE(filler.resize(filler.size() - leave));
    }
};

} // namespace kestrel::test
