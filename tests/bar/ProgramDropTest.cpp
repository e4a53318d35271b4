/*
 * Tests what happens when files are dragged from a file manager onto a program button. A test
 * creates files in a temporary folder with makeFile, sends the drag through drop, and reads the
 * stored definition back with entry. Refusal comes in two stages: an unsuitable URL or action is
 * turned down when the drag enters, and drop returns false; a desktop entry that cannot be used is
 * taken, but then leads to a message and no stored entry. Icons and the search path come from the
 * fake platform, so the tests do not depend on installed programs.
 */
#include "BarFixture.h"
#include "bar/util1.h"
#include "platform/RawBytes.h"
#include "platform/forms/ThreeD.h"
#include "programs/ProgramEntry.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;

namespace {

// One colour throughout, so a sampled pixel still shows which icon was used after the button has
// scaled or placed it.
QImage solid(QColor colour)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class ProgramDropTest : public test::BarFixture
{
protected:
    QTemporaryDir folder;
    QString root;

    void SetUp() override
    {
        BarFixture::SetUp();
        place();
        click(10);
        // Symbolic links in the temporary folder's path are resolved once here, so that expected
        // paths still match if the code under test resolves them too.
        root = QFileInfo(folder.path()).canonicalFilePath();
    }

    // The name may contain folders, which are created as needed. The file is closed before its
    // permissions change, so its bytes are written by then. EXPECT is used because a fatal ASSERT
    // cannot stand in a function that returns a value.
    QString makeFile(const QString& name, const QByteArray& bytes, bool executable)
    {
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // Drags the URLs onto the program button and drops them there, as a file manager does;
    // returns whether the button took the drag.
    bool drop(int slot, const QList<QUrl>& urls,
              Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction)
    {
        // Turns the slot back into a button index: slot 5 is Command3D1(25).
        QWidget* button = bar->Command3D1(slot + 20);
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = button->rect().center();
        QDragEnterEvent enter(at, actions, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &enter);
        // A drag that is not accepted on entering gets no move or drop events, just as in a real
        // drag.
        if (!enter.isAccepted())
            return false;
        EXPECT_NE(enter.dropAction(), Qt::MoveAction) << "a moved file would be gone";
        QDragMoveEvent move(at, actions, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent dropped(at, actions, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_NE(dropped.dropAction(), Qt::MoveAction);
        // The drop is worked on after the drag has ended.
        QCoreApplication::processEvents();
        return true;
    }
    // The default is a null string, which compares equal to an empty one, so a missing entry and
    // an empty entry look the same here.
    QString entry(int slot) const
    {
        return app.settings.ReadSetting(kProgramIconsSection, programKey(slot), QString());
    }
};

TEST_F(ProgramDropTest, AProgramFileDefinesTheButtonWithItsNameAndIcon)
{
    const QString program = makeFile("My Tools/gimp-2.10", "#!/bin/sh\n", true);
    platform.icons[program] = {solid(Qt::red)};
    const double expanded = bar->Height();
    ASSERT_TRUE(drop(5, {QUrl::fromLocalFile(program)}));
    // The path contains a space, from My Tools, and is therefore stored in quotes. The 1 is the
    // icon number, since the platform has an icon for this path, and the title is the file name in
    // capitals.
    EXPECT_EQ(entry(5), "\"" + program + "\"|1|GIMP-2.10|");
    EXPECT_EQ(shared.ProgramTitle[5], "GIMP-2.10");
    EXPECT_EQ(shared.ProgramCommand[5], "\"" + program + "\"");
    EXPECT_EQ(bar->Command3D1(25)->Picture().pixelColor(8, 8), QColor(Qt::red))
        << "the button shows the icon at once";
    EXPECT_EQ(bar->Height(), expanded) << "nothing else changes";
    EXPECT_TRUE(platform.messages.empty());

    const QString plain = makeFile("plain", "#!/bin/sh\n", true);
    ASSERT_TRUE(drop(6, {QUrl::fromLocalFile(plain)}));
    EXPECT_EQ(entry(6), plain + "|0|PLAIN|") << "a program without an icon gets none";
}

TEST_F(ProgramDropTest, AWindowsProgramNeedNotBeExecutable)
{
    // The file has no execute permission, so it can be taken only for being a Windows program.
    const QString program = makeFile("SETUP.EXE", "MZ", false);
    ASSERT_TRUE(drop(1, {QUrl::fromLocalFile(program)}));
    EXPECT_EQ(entry(1), program + "|0|SETUP.EXE|");
}

TEST_F(ProgramDropTest, ADesktopEntryGivesItsCommandNameAndIcon)
{
    const QString program = makeFile("My Tools/tool", "#!/bin/sh\n", true);
    // The icon is registered under the program's path, not under the my-tool name of the Icon
    // line, so a blue button shows that it came from the program.
    platform.icons[program] = {solid(Qt::blue)};
    const QString desktop =
        makeFile("tool.desktop",
                 "[Desktop Entry]\nType=Application\nName=My Tool\nName[de]=Mein Werkzeug\n"
                 "Exec=\"" +
                     program.toUtf8() + "\" --open \"two words\" %U\nIcon=my-tool\n",
                 false);
    ASSERT_TRUE(drop(3, {QUrl::fromLocalFile(desktop)}));
    // The quoted program and argument are kept, the %U placeholder is dropped, and the plain Name
    // is taken although Name[de] is there as well.
    EXPECT_EQ(entry(3), "\"" + program + "\" --open \"two words\"|1|MY TOOL|");
    EXPECT_EQ(bar->Command3D1(23)->Picture().pixelColor(8, 8), QColor(Qt::blue));

    // A program named without a folder is found on the search path.
    platform.executables["gedit"] = "/usr/bin/gedit";
    const QString bare = makeFile("apps/gedit.desktop",
                                  "[Desktop Entry]\nType=Application\nName=Text Editor\n"
                                  "Exec=gedit %U\n",
                                  false);
    ASSERT_TRUE(drop(4, {QUrl::fromLocalFile(bare)}));
    EXPECT_EQ(entry(4), "/usr/bin/gedit|0|TEXT EDITOR|");
}

TEST_F(ProgramDropTest, ADesktopEntryThatStartsNoProgramIsRefusedWithAMessage)
{
    // The first entry has no command, the second names a program the search path does not know,
    // and the third has a bar in its argument, the character that separates the fields of a stored
    // entry.
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org/\n"},
        {"gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=not-here %f\n"},
        {"pipe.desktop",
         "[Desktop Entry]\nType=Application\nName=Pipe\nExec=/bin/sh -c \"a | b\"\n"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count below is that of one drop.
        platform.messages.clear();
        ASSERT_TRUE(drop(2, {QUrl::fromLocalFile(makeFile(c.name, c.text, false))})) << c.name;
        EXPECT_EQ(platform.messages.size(), 1u) << c.name;
        EXPECT_EQ(entry(2), QString()) << c.name;
    }
}

TEST_F(ProgramDropTest, OnlyAProgramOrADesktopEntryIsTaken)
{
    const QString text = makeFile("notes.txt", "hello", false);
    const QString folderPath = root + "/sub";
    QDir().mkpath(folderPath);
    const QString fifo = root + "/fifo.desktop";
    // Opening a pipe without a writer would block, and reading /dev/zero through the link below
    // would never end. Both are named .desktop, so the test shows that the suffix alone is not
    // enough.
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const QString link = root + "/zero.desktop";
    ASSERT_EQ(::symlink("/dev/zero", link.toUtf8().constData()), 0);
    const QString program = makeFile("tool", "#!/bin/sh\n", true);
    EXPECT_FALSE(drop(1, {QUrl::fromLocalFile(text)}));
    EXPECT_FALSE(drop(1, {QUrl::fromLocalFile(folderPath)}));
    EXPECT_FALSE(drop(1, {QUrl::fromLocalFile(fifo)}));
    EXPECT_FALSE(drop(1, {QUrl::fromLocalFile(link)}));
    EXPECT_FALSE(drop(1, {QUrl("https://example.org/tool")}));
    // The path is that of a program which exists here, so the host name is the sole reason to
    // refuse it.
    EXPECT_FALSE(drop(1, {QUrl("file://elsewhere.example.org" + program)})) << "another machine";
    EXPECT_FALSE(drop(1, {QUrl::fromLocalFile(program)}, Qt::MoveAction))
        << "a drag that would move the file away";
    EXPECT_EQ(entry(1), QString());
    EXPECT_TRUE(platform.messages.empty());

    ASSERT_TRUE(drop(2, {QUrl("file://localhost" + program)})) << "this machine by its name";
    EXPECT_EQ(entry(2), program + "|0|TOOL|");

    // Of several files the first that can define a button.
    ASSERT_TRUE(drop(1, {QUrl::fromLocalFile(text), QUrl::fromLocalFile(program)}));
    EXPECT_EQ(entry(1), program + "|0|TOOL|");
}

TEST_F(ProgramDropTest, AHugeDesktopEntryIsNotRead)
{
    // The lines before the padding form an ordinary entry; what sets the file apart is the comment
    // of 400000 bytes after them. The drag is still taken, and the refusal comes afterwards as a
    // message.
    const QString big = makeFile("big.desktop",
                                 "[Desktop Entry]\nType=Application\nName=Big\nExec=/bin/true\n" +
                                     QByteArray(400000, '#'),
                                 false);
    ASSERT_TRUE(drop(1, {QUrl::fromLocalFile(big)}));
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(entry(1), QString());
}

TEST_F(ProgramDropTest, AFileNameThatIsNotUtf8IsKeptByteForByte)
{
    // The single byte E9 is not valid UTF-8. The file is created with the system call because
    // QFile would encode the name itself.
    const QByteArray name = QFile::encodeName(root) + "/caf\xE9";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0755);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QUrl url = QUrl::fromEncoded("file://" + name.toPercentEncoding("/"));
    // Makes sure of the test's own input: the URL must still carry the byte as %E9 instead of a
    // replacement character.
    ASSERT_TRUE(url.toEncoded().endsWith("/caf%E9")) << url.toEncoded().toStdString();
    const bool taken = drop(7, {url});
    // Qt's file classes cannot remove a name they cannot spell.
    ::unlink(name.constData());
    ASSERT_TRUE(taken);
    // Only the ASCII letters of the title become capitals here; the byte E9 is stored as it was,
    // in the path and in the title.
    EXPECT_EQ(encodeRawBytes(entry(7)), name + "|0|CAF\xE9|");
}

} // namespace
