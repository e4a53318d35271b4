#include "maintenance/ToolStart.h"

#include "AppFixture.h"
#include "MaintenanceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

using ToolStartTest = test::AppFixture;

QString makeFile(const QString& path, bool executable)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n");
    f.close();
    if (executable)
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

TEST_F(ToolStartTest, TheProgramDirectoryComesBeforeTheSearchPath)
{
    QTemporaryDir bin;
    const QString onPath = makeFile(bin.filePath("scandisk.exe"), true);
    platform.executables["scandisk.exe"] = onPath;
    EXPECT_EQ(findTool(platform, "scandisk.exe"), onPath);

    const QString local = makeFile(QDir(platform.programDir).filePath("scandisk.exe"), true);
    EXPECT_EQ(findTool(platform, "scandisk.exe"), local);
}

TEST_F(ToolStartTest, OnlyAPlainFileThatMayBeRunIsATool)
{
    makeFile(QDir(platform.programDir).filePath("mwbackup.exe"), false);
    EXPECT_EQ(findTool(platform, "mwbackup.exe"), QString()) << "no execute permission";
    QDir().mkpath(QDir(platform.programDir).filePath("scandisk.exe"));
    EXPECT_EQ(findTool(platform, "scandisk.exe"), QString()) << "a folder";
    platform.executables["scandisk.exe"] = "/nonexistent/scandisk.exe";
    EXPECT_EQ(findTool(platform, "scandisk.exe"), QString());
}

} // namespace
