#include "TestFiles.h"
#include "platform/linux/icons/DesktopIcons.h"
#include "platform/linux/icons/FileIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

const QRgb kRed = qRgb(200, 0, 0);
const QRgb kBlue = qRgb(0, 0, 200);
const QRgb kGreen = qRgb(0, 160, 0);
const QRgb kYellow = qRgb(230, 210, 0);

// A square icon of one colour with a transparent 4x4 corner at the top left.
bool writeIcon(const QString& path, int size, QRgb color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
}

void expectIcon(const QImage& image, QRgb color, QSize size = QSize(32, 32))
{
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), size);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(size.width() / 2, size.height() / 2), color);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

// A fresh desktop for each test: $XDG_DATA_HOME is root/home, $XDG_DATA_DIRS root/sys1:root/sys2,
// programs live in root/bin, which heads $PATH.
class ProgramIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_environment.set("XDG_DATA_HOME", path("home"));
        m_environment.set("XDG_DATA_DIRS", path("sys1") + u':' + path("sys2"));
        m_environment.set("PATH", path("bin") + u':' + qEnvironmentVariable("PATH"));
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }

    // %BIN% and %ROOT% in the text stand for the folders.
    void writeText(const QString& relative, QString text) const
    {
        text.replace("%BIN%", path("bin")).replace("%ROOT%", m_root.path());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        ASSERT_TRUE(writeFile(path(relative), text.toUtf8()));
    }

    void writeDesktop(const QString& relative, const QString& keys) const
    {
        writeText(relative, "[Desktop Entry]\nType=Application\nName=Test\n" + keys);
    }

    QString program(const QString& name, bool executable = true) const
    {
        const QString file = path("bin/" + name);
        QDir().mkpath(path("bin"));
        writeFile(file, "#!/bin/sh\n", executable);
        return file;
    }

    QTemporaryDir m_root;
    ScopedEnvironment m_environment;
};

TEST_F(ProgramIconTest, DesktopEntryWithThemeIcon)
{
    writeDesktop("sys1/applications/foo.desktop", "Exec=%BIN%/foo --arg\nIcon=fooicon\n");
    ASSERT_TRUE(writeIcon(path("sys2/icons/hicolor/32x32/apps/fooicon.png"), 32, kRed));
    const QString foo = program("foo");
    EXPECT_EQ(countIcons(foo), 1);
    expectIcon(loadIcon(foo, 0), kRed);
    EXPECT_TRUE(loadIcon(foo, 1).isNull());
}

TEST_F(ProgramIconTest, ExecWithEnvAndQuotes)
{
    writeDesktop("sys1/applications/foo.desktop",
                 "Exec=env LANG=C GDK_BACKEND=x11 \"%BIN%/foo\" %U\nIcon=fooicon\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/fooicon.png"), 32, kRed));
    expectIcon(loadIcon(program("foo"), 0), kRed);
}

TEST_F(ProgramIconTest, BareNameResolvedThroughPathBeatsSameFileName)
{
    // a.desktop sorts first but names another file called foo; b.desktop's "foo" is ours.
    writeDesktop("sys1/applications/a.desktop", "Exec=/nonexistent/foo\nIcon=blueicon\n");
    writeDesktop("sys1/applications/b.desktop", "Exec=foo %f\nIcon=fooicon\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/fooicon.png"), 32, kRed));
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/blueicon.png"), 32, kBlue));
    expectIcon(loadIcon(program("foo"), 0), kRed);
}

TEST_F(ProgramIconTest, SameFileNameIsTheLastResortMatch)
{
    writeDesktop("sys1/applications/a.desktop", "Exec=/nonexistent/foo\nIcon=blueicon\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/blueicon.png"), 32, kBlue));
    expectIcon(loadIcon(program("foo"), 0), kBlue);
}

TEST_F(ProgramIconTest, AbsoluteIconPathIsScaledTo32)
{
    writeDesktop("sys2/applications/foo.desktop", "Exec=%BIN%/foo\nIcon=%ROOT%/pictures/foo.png\n");
    ASSERT_TRUE(writeIcon(path("pictures/foo.png"), 64, kGreen));
    expectIcon(loadIcon(program("foo"), 0), kGreen);
}

TEST_F(ProgramIconTest, IconNameWithExtensionAndEntryInSubfolder)
{
    writeDesktop("sys1/applications/vendor/foo.desktop", "Exec=%BIN%/foo\nIcon=fooicon.png\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/fooicon.png"), 32, kRed));
    expectIcon(loadIcon(program("foo"), 0), kRed);
}

TEST_F(ProgramIconTest, HiddenUserEntryHidesTheSystemEntry)
{
    writeDesktop("home/applications/foo.desktop", "Hidden=true\n");
    writeDesktop("sys1/applications/foo.desktop", "Exec=%BIN%/foo\nIcon=fooicon\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/fooicon.png"), 32, kRed));
    const QString foo = program("foo");
    EXPECT_EQ(countIcons(foo), 0);
    // With the entry hidden, the theme icon named like the program is next.
    ASSERT_TRUE(writeIcon(path("sys2/icons/hicolor/32x32/apps/foo.png"), 32, kYellow));
    expectIcon(loadIcon(foo, 0), kYellow);
}

TEST_F(ProgramIconTest, ThemeIconNamedLikeTheProgram)
{
    ASSERT_TRUE(writeIcon(path("sys2/icons/hicolor/48x48/apps/barprog.png"), 48, kGreen));
    const QString bar = program("barprog");
    EXPECT_EQ(countIcons(bar), 1);
    expectIcon(loadIcon(bar, 0), kGreen);
}

TEST_F(ProgramIconTest, EntriesThatDoNotApply)
{
    // Another group's Exec, a link entry, and a matching entry whose icon does not exist.
    writeText("sys1/applications/a.desktop",
              "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\nIcon=blueicon\n"
              "[Desktop Action new]\nExec=%BIN%/foo --new\nIcon=blueicon\n");
    writeDesktop("sys1/applications/b.desktop", "Exec=%BIN%/foo\nIcon=nosuchicon\n");
    writeText("sys1/applications/c.desktop",
              "[Desktop Entry]\nType=Link\nExec=%BIN%/foo\nIcon=blueicon\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/blueicon.png"), 32, kBlue));
    const QString foo = program("foo");
    EXPECT_EQ(countIcons(foo), 0);
    EXPECT_TRUE(loadIcon(foo, 0).isNull());
}

TEST_F(ProgramIconTest, FileWithoutExecutePermissionIsNoProgram)
{
    writeDesktop("sys1/applications/foo.desktop", "Exec=%BIN%/foo\nIcon=fooicon\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/fooicon.png"), 32, kRed));
    EXPECT_EQ(countIcons(program("foo", false)), 0);
}

TEST_F(ProgramIconTest, QIconThemeFindsHicolorUnderDataDirs)
{
    // With an index.theme Qt's own theme lookup serves, even where the platform names no theme.
    writeText("sys2/icons/hicolor/index.theme",
              "[Icon Theme]\nName=Hicolor\nDirectories=32x32/apps\n\n"
              "[32x32/apps]\nSize=32\nContext=Applications\nType=Fixed\n");
    ASSERT_TRUE(writeIcon(path("sys2/icons/hicolor/32x32/apps/kestrel-themed.png"), 32, kRed));
    expectIcon(themeIcon("kestrel-themed"), kRed);
}

TEST_F(ProgramIconTest, HicolorTakesTheNearestSize)
{
    const QStringList themes{path("icons")};
    ASSERT_TRUE(writeIcon(path("icons/hicolor/16x16/apps/app.png"), 16, kBlue));
    ASSERT_TRUE(writeIcon(path("icons/hicolor/64x64/apps/app.png"), 64, kGreen));
    ASSERT_TRUE(writeIcon(path("icons/hicolor/48x48/apps/app.png"), 48, kRed));
    expectIcon(hicolorIcon("app", themes), kRed);
    ASSERT_TRUE(writeIcon(path("icons/hicolor/32x32/apps/app.png"), 32, kYellow));
    expectIcon(hicolorIcon("app", themes), kYellow);
    EXPECT_TRUE(hicolorIcon("other", themes).isNull());
}

TEST_F(ProgramIconTest, PixmapsByNameWithOrWithoutExtension)
{
    ASSERT_TRUE(writeIcon(path("pixmaps/tool.png"), 32, kRed));
    ASSERT_TRUE(writeIcon(path("pixmaps/legacy.xpm"), 16, kBlue));
    expectIcon(pixmapIcon("tool", {path("pixmaps")}), kRed);
    expectIcon(pixmapIcon("legacy", {path("pixmaps")}), kBlue, QSize(16, 16));
    expectIcon(pixmapIcon("legacy.xpm", {path("pixmaps")}), kBlue, QSize(16, 16));
    EXPECT_TRUE(pixmapIcon("absent", {path("pixmaps")}).isNull());
}

struct ExecCase
{
    const char* name;
    const char* desktopLine; // as written in the file
    const char* program;
};

const ExecCase kExecCases[] = {
    {"plain", "Exec=foo --arg %U", "foo"},
    {"absolute", "Exec=/usr/bin/foo", "/usr/bin/foo"},
    {"doubleQuotedWithSpace", "Exec=\"/opt/My App/foo\" %F", "/opt/My App/foo"},
    {"escapedQuoteInQuotes", "Exec=\"/opt/a\\\\\"b\\\\\"/foo\"", "/opt/a\"b\"/foo"},
    {"singleQuoted", "Exec='/opt/single quoted/foo' -x", "/opt/single quoted/foo"},
    {"spaceEscape", "Exec=/usr/bin/foo\\s--flag", "/usr/bin/foo"},
    {"env", "Exec=env A=1 B=two /usr/bin/foo", "/usr/bin/foo"},
    {"envByPath", "Exec=/usr/bin/env LANG=C foo", "foo"},
    {"envOnly", "Exec=env A=1", ""},
    {"empty", "Exec=", ""},
    {"spacesAroundEquals", "Exec = foo", "foo"},
};

void PrintTo(const ExecCase& c, std::ostream* out)
{
    *out << c.desktopLine;
}

class ExecTest : public ::testing::TestWithParam<ExecCase>
{
};

TEST_P(ExecTest, FirstWordIsTheProgram)
{
    const ExecCase& c = GetParam();
    const QByteArray text = QByteArray("[Desktop Entry]\r\nName=x\r\n") + c.desktopLine + "\r\n";
    EXPECT_EQ(execProgram(parseDesktopEntry(text).exec), QString::fromUtf8(c.program));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecTest, ::testing::ValuesIn(kExecCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntry, OnlyTheMainGroupAndFirstUnlocalisedKeysCount)
{
    const DesktopEntry entry = parseDesktopEntry("# comment\n[Other]\nIcon=wrong\n"
                                                 "[Desktop Entry]\nIcon[de]=deutsch\n"
                                                 "Icon=right\nIcon=later\nHidden=true\n"
                                                 "Type=Application\n[Desktop Action x]\n"
                                                 "Exec=action\n");
    EXPECT_EQ(entry.icon, "right");
    EXPECT_TRUE(entry.hidden);
    EXPECT_EQ(entry.type, "Application");
    EXPECT_TRUE(entry.exec.isEmpty());
}

TEST(DesktopEntry, AByteOrderMarkBeforeTheGroupIsSkipped)
{
    const DesktopEntry entry =
        parseDesktopEntry("\xef\xbb\xbf[Desktop Entry]\r\nType=Application\r\nIcon=tool\r\n");
    EXPECT_EQ(entry.type, "Application");
    EXPECT_EQ(entry.icon, "tool");
}

} // namespace
