/*
 * Checks that paths without any icon give a count of 0 and a null image, whatever lies behind
 * them. Each case has a function that makes its file in a fresh temporary folder and returns the
 * path, which then goes through countIcons and loadIcon. Both tests point the XDG data variables
 * into that folder before asking, since an executable file can also get its icon from desktop
 * entries and themes. The last test shows that contrast with a script whose icon appears between
 * two calls.
 */
#include "FileBuilders.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// Files that are neither Windows programs, .ico files nor Linux programs with an icon. Each case
// makes its file in a fresh folder and returns its path.
struct OtherFile
{
    const char* name;
    // Takes no captures, as it is a plain function pointer; whatever the file needs must come from
    // the folder.
    QString (*make)(const QDir& folder);
};

QString textFile(const QDir& folder)
{
    const QString path = folder.filePath("notes.txt");
    writeFile(path, "just some text\n");
    return path;
}

// The names ending in .exe and .ico matter: the answer has to come from the content and kind of
// the file, not from its extension.
const OtherFile kFiles[] = {
    {"missing", [](const QDir& folder) { return folder.filePath("missing.exe"); }},
    {"emptyPath", [](const QDir&) { return QString(); }},
    {"folder", [](const QDir& folder) { return folder.path(); }},
    {"textFile", textFile},
    {"emptyFile",
     [](const QDir& folder) {
         const QString path = folder.filePath("empty.exe");
         writeFile(path, "");
         return path;
     }},
    {"textFileNamedIco",
     [](const QDir& folder) {
         const QString path = folder.filePath("fake.ico");
         writeFile(path, "not an icon");
         return path;
     }},
    {"dosProgramWithoutPeOrNeHeader",
     [](const QDir& folder) {
         QByteArray bytes(128, '\0');
         bytes[0] = 'M';
         bytes[1] = 'Z';
         // The field at 0x3c of a DOS header gives the place of the newer header. 0x40 lies inside
         // the 128 bytes, so the place can be read, but it holds zeros instead of a PE or NE
         // signature.
         putU32(bytes, 0x3c, 0x40);
         const QString path = folder.filePath("dos.exe");
         writeFile(path, bytes);
         return path;
     }},
    // Opening a pipe would wait for a writer: it must not be opened at all.
    {"namedPipe",
     [](const QDir& folder) {
         const QString path = folder.filePath("pipe.exe");
         // The mode has the execute bits, so permissions alone do not rule the pipe out; its file
         // type has to.
         mkfifo(QFile::encodeName(path).constData(), 0755);
         return path;
     }},
    {"linkToFolder",
     [](const QDir& folder) {
         const QString path = folder.filePath("link.exe");
         QFile::link(folder.path(), path);
         return path;
     }},
    {"executableWithoutAnyIcon",
     [](const QDir& folder) {
         const QString path = folder.filePath("kestrel-program-without-icon");
         // The third argument makes the file executable, so it counts as a program and the lookup
         // by desktop entry and theme really takes place.
         writeFile(path, "#!/bin/sh\n", true);
         return path;
     }},
};

void PrintTo(const OtherFile& file, std::ostream* out)
{
    *out << file.name;
}

class OtherFilesTest : public ::testing::TestWithParam<OtherFile>
{
};

TEST_P(OtherFilesTest, HaveNoIcons)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // No desktop entries or themes of this machine take part.
    ScopedEnvironment environment;
    // Neither folder is created, so a search there finds nothing.
    environment.set("XDG_DATA_HOME", folder.filePath("data-home"));
    environment.set("XDG_DATA_DIRS", folder.filePath("data-dirs"));
    const QString path = GetParam().make(QDir(folder.path()));
    EXPECT_EQ(countIcons(path), 0);
    EXPECT_TRUE(loadIcon(path, 0).isNull());
}

INSTANTIATE_TEST_SUITE_P(Files, OtherFilesTest, ::testing::ValuesIn(kFiles),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(OtherFiles, ExecutableTextFileNamedLikeAThemeIconIsStillAProgram)
{
    // The contrast to the cases above: the same script gets an icon once the theme has one.
    const QTemporaryDir folder;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", folder.filePath("data-home"));
    environment.set("XDG_DATA_DIRS", folder.filePath("data-dirs"));
    const QString path = folder.filePath("kestrel-script");
    ASSERT_TRUE(writeFile(path, "#!/bin/sh\n", true));
    EXPECT_EQ(countIcons(path), 0);
    // The file name without its extension equals the name of the script, which is the link between
    // the two; no desktop entry is involved.
    const QString icon = folder.filePath("data-dirs/icons/hicolor/16x16/apps/kestrel-script.png");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(icon).path()));
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(image.save(icon));
    // The same path gave 0 a moment ago, so that empty answer must not be remembered.
    EXPECT_EQ(countIcons(path), 1);
    // The 16x16 image is doubled to fill the room, so (8, 8) shows its pixel (4, 4).
    EXPECT_EQ(loadIcon(path, 0).pixel(8, 8), qRgb(10, 20, 30));
    EXPECT_TRUE(loadIcon(path, 1).isNull());
}

} // namespace
