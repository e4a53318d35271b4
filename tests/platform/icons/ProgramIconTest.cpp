/*
 * Checks how a Linux program gets its icon: through a desktop entry whose Exec leads to the
 * program, else through a theme icon of the same name. The fixture builds a small desktop in a
 * temporary folder and points the environment at it; tests add entries, icons and programs there
 * and then ask for the icon of a path. Icons differ by colour, so the colour that comes back tells
 * which source won. Further tests call the theme, pixmap and drawing lookups directly, and the
 * last ones cover the parsing of entries and Exec lines without any files.
 */
#include "TestFiles.h"
#include "platform/linux/icons/DesktopIcons.h"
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

const QRgb kRed = qRgb(200, 0, 0);
const QRgb kBlue = qRgb(0, 0, 200);
const QRgb kGreen = qRgb(0, 160, 0);
const QRgb kYellow = qRgb(230, 210, 0);

// A square icon of one colour with a transparent 4x4 corner at the top left.
bool writeIcon(const QString& path, int size, QRgb color)
{
    // The format needs an alpha channel, or the clear corner could not be stored.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    // The folder is made first, as save() does not create it; the suffix of the path selects the
    // file format.
    return QDir().mkpath(QFileInfo(path).path()) && image.save(path);
}

// Common check for icons made by writeIcon and svgDrawing. The middle pixel shows which icon was
// used, and the clear corner shows that transparency survived loading and scaling. A failed ASSERT
// here leaves only this function, not the calling test.
void expectIcon(const QImage& image, QRgb color)
{
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(image.pixel(16, 16), color);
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
        // The order is the order of precedence: sys1 comes before sys2, and the home folder set
        // above comes before both.
        m_environment.set("XDG_DATA_DIRS", path("sys1") + u':' + path("sys2"));
        // The old $PATH is kept behind the test folder, so a bare program name is looked up in
        // root/bin first.
        m_environment.set("PATH", path("bin") + u':' + qEnvironmentVariable("PATH"));
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }

    // %BIN% and %ROOT% in the text stand for the folders.
    void writeText(const QString& relative, QString text) const
    {
        // The temporary folder has a new name on each run, so absolute paths in entries can only
        // be filled in here.
        text.replace("%BIN%", path("bin")).replace("%ROOT%", m_root.path());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).path()));
        ASSERT_TRUE(writeFile(path(relative), text.toUtf8()));
    }

    // Keys are appended to the main group, so each line in them must end with a newline. Entries
    // of another type or with several groups go through writeText instead.
    void writeDesktop(const QString& relative, const QString& keys) const
    {
        writeText(relative, "[Desktop Entry]\nType=Application\nName=Test\n" + keys);
    }

    // Writes root/bin/name and returns its absolute path, the form in which the icon functions are
    // asked.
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
    // The entry is in sys1 and its icon in sys2: the icon is searched in all data folders, not
    // only beside the entry.
    ASSERT_TRUE(writeIcon(path("sys2/icons/hicolor/32x32/apps/fooicon.png"), 32, kRed));
    const QString foo = program("foo");
    EXPECT_EQ(countIcons(foo), 1);
    expectIcon(loadIcon(foo, 0), kRed);
    EXPECT_TRUE(loadIcon(foo, 1).isNull());
}

TEST_F(ProgramIconTest, ExecWithEnvAndQuotes)
{
    // The program is the first word after env and its assignments; the quotes are taken off before
    // the comparison with the path.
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
    // "foo" alone resolves through $PATH to root/bin/foo, an exact match. That has to win over
    // a.desktop, which shares only the file name, although a.desktop is read first.
    expectIcon(loadIcon(program("foo"), 0), kRed);
}

TEST_F(ProgramIconTest, SameFileNameIsTheLastResortMatch)
{
    // No entry leads to root/bin/foo itself, so the equal file name is enough here. Compare the
    // test above, where a better match exists.
    writeDesktop("sys1/applications/a.desktop", "Exec=/nonexistent/foo\nIcon=blueicon\n");
    ASSERT_TRUE(writeIcon(path("sys1/icons/hicolor/32x32/apps/blueicon.png"), 32, kBlue));
    expectIcon(loadIcon(program("foo"), 0), kBlue);
}

TEST_F(ProgramIconTest, AbsoluteIconPathIsScaledTo32)
{
    writeDesktop("sys2/applications/foo.desktop", "Exec=%BIN%/foo\nIcon=%ROOT%/pictures/foo.png\n");
    // Halved from 64 to 32, the clear corner shrinks to 2x2, so the pixel at (0, 0) is still
    // clear.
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
    // Both files have the same path below applications, which makes them one entry; the copy in
    // the home folder comes first and takes the other out. It needs no Exec for that.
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
    // The file is shrunk from 48 to 32, and no desktop entry exists at all.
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
    // This is the one entry that does match, but its icon is nowhere to be found. The blue icon
    // does exist, so a count other than 0 would mean that one of the other two entries was wrongly
    // used.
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
    // The entry and its icon are complete; the missing execute bit alone makes the difference.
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
    // The list names the folders that contain hicolor, not hicolor itself.
    const QStringList themes{path("icons")};
    ASSERT_TRUE(writeIcon(path("icons/hicolor/16x16/apps/app.png"), 16, kBlue));
    ASSERT_TRUE(writeIcon(path("icons/hicolor/64x64/apps/app.png"), 64, kGreen));
    ASSERT_TRUE(writeIcon(path("icons/hicolor/48x48/apps/app.png"), 48, kRed));
    // 16 and 48 are both 16 pixels away from 32, and the larger one is taken: shrinking is
    // preferred to enlarging. 64 is further off.
    expectIcon(hicolorIcon("app", themes), kRed);
    ASSERT_TRUE(writeIcon(path("icons/hicolor/32x32/apps/app.png"), 32, kYellow));
    // The exact size was added after the first call, so the lookup has to see the folder as it is
    // now.
    expectIcon(hicolorIcon("app", themes), kYellow);
    EXPECT_TRUE(hicolorIcon("other", themes).isNull());
}

// A drawing of width x height units: one colour, the top left eighth of each side left clear,
// so that at 32 pixels a 4x4 corner stays transparent.
QByteArray svgDrawing(int width, int height, const char* colour)
{
    // The rectangle starts an eighth in and runs past the right and lower edge, where the view box
    // cuts it off. For 512x512 it starts at 64, which at 32 pixels is 64 * 32 / 512 = 4.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\"><rect x=\"%3\" y=\"%4\" width=\"%1\" "
                          "height=\"%2\" fill=\"%5\"/></svg>")
        .arg(width)
        .arg(height)
        .arg(width / 8.0)
        .arg(height / 8.0)
        .arg(QLatin1String(colour))
        .toUtf8();
}

TEST_F(ProgramIconTest, ScalableDrawingsAreDrawnAtTheButtonSize)
{
    const QStringList themes{path("icons")};
    ASSERT_TRUE(QDir().mkpath(path("icons/hicolor/scalable/apps")));
    // The colours in the drawings are the constants above in hexadecimal: c80000 is (200, 0, 0),
    // so kRed.
    ASSERT_TRUE(
        writeFile(path("icons/hicolor/scalable/apps/app.svg"), svgDrawing(512, 512, "#c80000")));
    expectIcon(hicolorIcon("app", themes), kRed);
    // A drawing fits any size better than an image made for another one...
    ASSERT_TRUE(writeIcon(path("icons/hicolor/48x48/apps/app.png"), 48, kGreen));
    ASSERT_TRUE(writeIcon(path("icons/hicolor/24x24/apps/app.png"), 24, kBlue));
    expectIcon(hicolorIcon("app", themes), kRed);
    // ...but not better than one made for exactly this size.
    ASSERT_TRUE(writeIcon(path("icons/hicolor/32x32/apps/app.png"), 32, kYellow));
    expectIcon(hicolorIcon("app", themes), kYellow);
    // SVGs in the sized folders count by their folder.
    ASSERT_TRUE(QDir().mkpath(path("icons/hicolor/64x64/apps")));
    ASSERT_TRUE(
        writeFile(path("icons/hicolor/64x64/apps/wide.svg"), svgDrawing(64, 32, "#0000c8")));
    // Drawn 32x16, it is centred in the room: rows 8 to 23.
    const QImage wide = hicolorIcon("wide", themes);
    expectIcon(wide, kBlue);
    // Row 7 is above the drawing, and rows 8 and 9 are its own clear eighth, so the upper edge
    // shows no colour. The lower edge does: row 23 is the last one drawn.
    EXPECT_EQ(qAlpha(wide.pixel(16, 7)), 0);
    EXPECT_EQ(wide.pixel(16, 23), kBlue);
    EXPECT_EQ(qAlpha(wide.pixel(16, 24)), 0);
}

TEST_F(ProgramIconTest, AProgramWhoseOnlyIconIsADrawing)
{
    const QString prog = program("drawn");
    // The icon's name differs from the program's, so it can be found through this entry only, not
    // as a theme icon named like the program.
    writeDesktop("home/applications/drawn.desktop", "Exec=drawn %F\nIcon=drawn-icon\n");
    ASSERT_TRUE(QDir().mkpath(path("sys1/icons/hicolor/scalable/apps")));
    ASSERT_TRUE(writeFile(path("sys1/icons/hicolor/scalable/apps/drawn-icon.svg"),
                          svgDrawing(48, 48, "#00a000")));
    EXPECT_EQ(countIcons(prog), 1);
    expectIcon(loadIcon(prog, 0), kGreen);
    // An absolute Icon path to a drawing, and a drawing among the pixmaps.
    ASSERT_TRUE(QDir().mkpath(path("pixmaps")));
    ASSERT_TRUE(writeFile(path("pixmaps/tool.svg"), svgDrawing(16, 16, "#e6d200")));
    expectIcon(namedIcon(path("pixmaps/tool.svg")), kYellow);
    expectIcon(pixmapIcon("tool", {path("pixmaps")}), kYellow);
}

TEST_F(ProgramIconTest, DrawingsThatAreNoIcons)
{
    const QStringList themes{path("icons")};
    const QString folder = path("icons/hicolor/scalable/apps");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(
        writeFile(folder + "/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"));
    ASSERT_TRUE(writeFile(folder + "/text.svg", "not a drawing at all"));
    // Five megabytes of a valid drawing: far beyond any icon, never read.
    QByteArray big = svgDrawing(32, 32, "#c80000");
    // Spaces between elements leave the XML valid, so nothing but the size can be the reason to
    // refuse this file.
    big.insert(big.indexOf("<rect"), QByteArray(5 * 1024 * 1024, ' '));
    ASSERT_TRUE(writeFile(folder + "/big.svg", big));
    // An entity that expands a thousand times a thousand times.
    QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity names the one before it ten times. From 10 characters in a this grows to 100 in
    // b and to ten million in g, out of a file of less than a kilobyte.
    for (char e = 'b'; e <= 'g'; ++e)
        laughs += QByteArray("<!ENTITY ") + e + " \"" +
                  QByteArray(10, '&').replace("&", QByteArray("&") + char(e - 1) + ";") + "\">";
    laughs += "]><svg xmlns=\"http://www.w3.org/2000/svg\"><text>&g;</text></svg>";
    ASSERT_TRUE(writeFile(folder + "/laughs.svg", laughs));
    // Opening a pipe for reading would wait for a writer and hang the test.
    ASSERT_EQ(::mkfifo((folder + "/pipe.svg").toLocal8Bit().constData(), 0600), 0);
    // /dev/zero reports a size of 0 but never ends, so a limit on the reported size alone would
    // not stop the reading.
    ASSERT_TRUE(QFile::link("/dev/zero", folder + "/zero.svg"));
    for (const char* name : {"broken", "text", "big", "laughs", "pipe", "zero"})
        EXPECT_TRUE(hicolorIcon(name, themes).isNull()) << name;
}

TEST_F(ProgramIconTest, PixmapsByNameWithOrWithoutExtension)
{
    ASSERT_TRUE(writeIcon(path("pixmaps/tool.png"), 32, kRed));
    ASSERT_TRUE(writeIcon(path("pixmaps/legacy.xpm"), 16, kBlue));
    // The folder list is passed in directly, so the environment set by the fixture plays no part
    // here.
    expectIcon(pixmapIcon("tool", {path("pixmaps")}), kRed);
    // 16 pixels: each one drawn as two by two, so the clear corner is 8x8.
    for (const char* name : {"legacy", "legacy.xpm"}) {
        const QImage legacy = pixmapIcon(name, {path("pixmaps")});
        expectIcon(legacy, kBlue);
        EXPECT_EQ(qAlpha(legacy.pixel(7, 7)), 0) << name;
        EXPECT_EQ(legacy.pixel(8, 8), kBlue) << name;
    }
    EXPECT_TRUE(pixmapIcon("absent", {path("pixmaps")}).isNull());
}

struct ExecCase
{
    const char* name;
    // Two layers of escapes apply after those of C++: first the ones of desktop files, then the
    // quoting of Exec. In escapedQuoteInQuotes the file has two backslashes before the inner
    // quote; the first layer leaves one, the second leaves the bare quote.
    const char* desktopLine; // as written in the file
    const char* program;
};

// In spaceEscape, \s turns into a space before the line is split, so --flag is a separate
// argument. An env with nothing but assignments names no program and gives an empty text.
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
    // The lines end in CR LF. A carriage return left on the value would become part of the
    // program's name in cases such as "absolute".
    const QByteArray text = QByteArray("[Desktop Entry]\r\nName=x\r\n") + c.desktopLine + "\r\n";
    EXPECT_EQ(execProgram(parseDesktopEntry(text).exec), QString::fromUtf8(c.program));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecTest, ::testing::ValuesIn(kExecCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(DesktopEntry, OnlyTheMainGroupAndFirstUnlocalisedKeysCount)
{
    // Each wrong answer has its own value: "wrong" comes from another group, "deutsch" from a
    // localised key and "later" from a repeated one. The Exec stands only in the action group, so
    // the main entry's stays empty.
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
