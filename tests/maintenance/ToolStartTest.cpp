/*
 * Checks how findTool picks a program by name: a runnable plain file in the program's folder wins
 * over what the search path gives, and an empty string means that nothing was found. The search
 * path is a lambda over a map, so each test decides what it holds.
 */
#include "maintenance/ToolStart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace kestrel;

namespace {

// The program's data folder, and the programs the search path holds by name.
class ToolStartTest : public ::testing::Test
{
protected:
    QTemporaryDir programDir;
    std::map<QString, QString> executables;

    QString find(const QString& name)
    {
        return findTool(
            programDir.path(),
            [this](const QString& program) {
                // A name missing from the map gives a null string, the lookup's way of saying that
                // the path has no such program.
                const auto found = executables.find(program);
                return found == executables.end() ? QString() : found->second;
            },
            name);
    }
};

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
    executables["scandisk.exe"] = onPath;
    EXPECT_EQ(find("scandisk.exe"), onPath);

    const QString local = makeFile(programDir.filePath("scandisk.exe"), true);
    EXPECT_EQ(find("scandisk.exe"), local);
}

TEST_F(ToolStartTest, OnlyAPlainFileThatMayBeRunIsATool)
{
    makeFile(programDir.filePath("mwbackup.exe"), false);
    EXPECT_EQ(find("mwbackup.exe"), QString()) << "no execute permission";
    QDir().mkpath(programDir.filePath("scandisk.exe"));
    EXPECT_EQ(find("scandisk.exe"), QString()) << "a folder";
    // The folder made above is still there, so this also shows that a path from the lookup is not
    // returned when no file exists at it.
    executables["scandisk.exe"] = "/nonexistent/scandisk.exe";
    EXPECT_EQ(find("scandisk.exe"), QString());
}

} // namespace
