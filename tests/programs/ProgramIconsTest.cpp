/*
 * Checks how the entries under Program Icons in the settings file become the pictures, titles and
 * commands of the bar's program buttons. A test gives the fake platform some icons, writes entry
 * lines, and loads them either with LoadProgramIcons or through the bar's startup step. Results
 * are read back from the shared title and command arrays, which are indexed by slot, and from the
 * button pictures. Painting is tested apart from that, by searching an image of the button for a
 * patterned icon. Entries and icons have to be in place before the load is called.
 */
#include "programs/ProgramIcons.h"

#include "BarFixture.h"
#include "bar/BarStartup.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::FakePlatform;

namespace {

QImage solid(QColor colour, int size = 32)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// An icon with its own colour in every pixel, so that any scaling or blur shows.
QImage pattern(int size)
{
    // Red follows x and green follows y in steps of 7, so two pixels never share a colour as long
    // as the products fit a byte. That holds up to size 37 (7 * 36 = 252); the tests use at most
    // 33.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, qRgb(7 * x, 7 * y, 255 - 3 * (x + y)));
    }
    return image;
}

// The same with a transparent ring, as most icons leave their outermost pixels empty.
QImage ringed(int size)
{
    QImage image = pattern(size);
    for (int i = 0; i < size; ++i) {
        for (const QPoint p :
             {QPoint(i, 0), QPoint(i, size - 1), QPoint(0, i), QPoint(size - 1, i)})
            image.setPixel(p, 0);
    }
    return image;
}

// What shows of a ringed icon: its pixels inside the ring.
QImage inside(const QImage& icon)
{
    // A 33 pixel icon gives the 31 x 31 pixels that start at (1, 1). The ring is left out because
    // the button's own surface shows through it and would never match.
    return icon.copy(1, 1, icon.width() - 2, icon.height() - 2);
}

// Where needle lies in haystack pixel for pixel; (-1, -1) when nowhere.
QPoint find(const QImage& haystack, const QImage& needle)
{
    // Images of different formats compare as unequal, so both sides are brought to one format
    // first. RGB32 also takes alpha out of the comparison.
    const QImage hay = haystack.convertToFormat(QImage::Format_RGB32);
    const QImage pin = needle.convertToFormat(QImage::Format_RGB32);
    // The limits include the last position at which the needle still fits, so a needle as large as
    // the haystack is tried once, at (0, 0).
    for (int y = 0; y + pin.height() <= hay.height(); ++y) {
        for (int x = 0; x + pin.width() <= hay.width(); ++x) {
            if (hay.copy(x, y, pin.width(), pin.height()) == pin)
                return {x, y};
        }
    }
    return {-1, -1};
}

// The widget painted on an image with the given device pixel ratio, as on a dense screen.
QImage paintAt(QWidget* widget, qreal ratio)
{
    QImage image((QSizeF(widget->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The ratio makes render() scale the widget up to fill the larger image. It goes back to 1
    // afterwards, so that callers work in plain pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget->render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// Every pixel as a square of factor x factor pixels.
QImage enlarged(const QImage& image, int factor)
{
    QImage result(image.size() * factor, QImage::Format_RGB32);
    // Whole-number division picks the source pixel: with factor 3, columns 0 to 2 read column 0
    // and columns 3 to 5 read column 1.
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x)
            result.setPixel(x, y, image.pixel(x / factor, y / factor));
    }
    return result;
}

class ProgramIconsTest : public test::BarFixture
{
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        // The bar placed as on a usual desktop: 1280 pixels wide, with the caption height of the
        // toolkit's Windows style (18), which makes a program button 33 pixels high.
        platform.screen = QSize(1280, 800);
        platform.caption = 18;
        platform.captionButton = 16;
        // Screen and caption sizes have to be set before this call, as the height of the buttons
        // comes out of the placement.
        PlaceForm(app, *bar);
        platform.icons["/usr/bin/editor"] = {solid(Qt::red), solid(Qt::blue)};
        platform.icons["/opt/My Tools/big"] = {solid(Qt::green, 48)};
        // The window handle that loading is expected to store in shared.ActiveWindowHandle.
        platform.active = 0x4400001;
    }
    void entries(const QByteArray& lines)
    {
        // Opening for writing alone truncates the file, so each call replaces all earlier entries.
        // The file is closed when f goes out of scope, which puts the text on disk before a test
        // loads it.
        QFile f(app.settings.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Program Icons]\n" + lines);
    }
    // Slots count from 1 and their buttons from 21, so slot 1 is button 21 and slot 21, the last
    // one, is button 41.
    QColor pixel(int slot, int x = 4, int y = 4) const
    {
        return bar->Command3D1(slot + 20)->Picture().pixelColor(x, y);
    }
};

TEST_F(ProgramIconsTest, ButtonsGetTheIconsOfTheirPrograms)
{
    entries("Icon_1=/usr/bin/editor|1|editor|\n"
            "Icon_2=/usr/bin/editor --new|2|SECOND|\n"
            "Icon_3=/usr/bin/editor|0|NONE|\n"
            "Icon_4=/usr/bin/editor|9|MISSING|\n"
            "Icon_5=/usr/bin/editor|x|WORD|\n"
            "Icon_6=\"/opt/My Tools/big\" -a|1|BIG|\n"
            "Icon_7=editor|1|BARE|\n"
            "Icon_21=/nowhere/prog|1|GONE|\n"
            "Icon_22=/usr/bin/editor|1|NEVER|\n"
            "Icon_08=/usr/bin/editor|1|NEVER|\n");
    // Counted from here, so that releases made while the bar was set up do not matter.
    const int releases = platform.memoryReleases;
    LoadProgramIcons(app, *bar);
    EXPECT_EQ(platform.memoryReleases, releases + 1) << "what reading the icons left goes back";

    // Grey is a picture without an icon on it. A slot that gets no picture at all, such as 7 or 8
    // below, is checked with isNull() instead.
    const QColor grey(192, 192, 192);
    EXPECT_EQ(pixel(1), QColor(Qt::red));
    EXPECT_EQ(pixel(2), QColor(Qt::blue));
    EXPECT_EQ(pixel(3), grey) << "icon number 0 draws nothing";
    EXPECT_EQ(pixel(4), grey) << "a number past the file's icons draws nothing";
    EXPECT_EQ(pixel(5), grey) << "a number that is not a whole number counts as 0";
    EXPECT_EQ(pixel(6), QColor(Qt::green));
    const QSize surface = bar->Picture1->Image().size();
    const int edge = std::min(surface.width(), surface.height()) - 1;
    EXPECT_EQ(pixel(6, edge, edge), QColor(Qt::green))
        << "an icon larger than the surface is shrunk, not cut";
    EXPECT_EQ(pixel(21), grey) << "a program file without icons still gets the grey picture";

    // The entry has the title in small letters; it is kept in capitals.
    EXPECT_EQ(shared.ProgramTitle[1], "EDITOR");
    EXPECT_EQ(shared.ProgramCommand[2], "/usr/bin/editor --new");
    EXPECT_EQ(shared.ProgramTitle[5], "WORD");
    EXPECT_EQ(shared.ProgramCommand[6], "\"/opt/My Tools/big\" -a");
    // A path without a folder: only the program path is kept, no picture, no title.
    EXPECT_EQ(shared.ProgramCommand[7], "editor");
    EXPECT_EQ(shared.ProgramTitle[7], "");
    EXPECT_TRUE(bar->Command3D1(27)->Picture().isNull());
    EXPECT_TRUE(bar->Command3D1(28)->Picture().isNull()) << "Icon_08 is not the key of slot 8";
    EXPECT_EQ(shared.ProgramCommand[8], "");
    EXPECT_EQ(shared.ActiveWindowHandle, 0x4400001u);
    EXPECT_EQ(bar->Picture1->Image().pixelColor(1, 1), grey) << "the surface is cleared";
}

// At start the entries are read at once and the icons drawn once the bar has painted itself,
// so that slow program files never hold the bar back.
TEST_F(ProgramIconsTest, AtStartTheIconsComeOnceTheBarIsOnTheScreen)
{
    entries("Icon_1=/usr/bin/editor|1|editor|\n"
            "Icon_2=/usr/bin/editor --new|2|SECOND|\n");
    barStartupSteps(app).loadProgramIcons();
    EXPECT_EQ(shared.ProgramTitle[1], "EDITOR");
    EXPECT_EQ(shared.ProgramCommand[2], "/usr/bin/editor --new");
    const QColor grey(192, 192, 192);
    // A button without a picture would give an invalid colour here, so grey also shows that the
    // blank picture is already set.
    EXPECT_EQ(pixel(1), grey) << "no icon is read before the bar shows";
    EXPECT_EQ(pixel(2), grey);

    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixel(1) == QColor(Qt::red); }, 5000));
    // There is no second wait: by the time the first icon is seen, the second has to be there as
    // well.
    EXPECT_EQ(pixel(2), QColor(Qt::blue));
    EXPECT_EQ(shared.ProgramTitle[2], "SECOND");
}

// A bar that is never painted still gets its icons, a moment later.
TEST_F(ProgramIconsTest, AtStartAHiddenBarGetsItsIconsAfterASecond)
{
    entries("Icon_1=/usr/bin/editor|1|editor|\n");
    barStartupSteps(app).loadProgramIcons();
    EXPECT_EQ(pixel(1), QColor(192, 192, 192));
    // The bar is never shown in this test, so no paint event can start the drawing. The wait
    // allows five seconds and ends as soon as the icon appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixel(1) == QColor(Qt::red); }, 5000));
}

// Slot 4 has a key with an empty value and slot 5 has no key. Both are filled beforehand, so that
// a load which clears them would be noticed.
TEST_F(ProgramIconsTest, LoadingTwiceGivesTheSameAndMissingSlotsKeepWhatTheyHad)
{
    entries("Icon_1=/usr/bin/editor|2|ONE|\nIcon_4=\n");
    shared.ProgramCommand[5] = "/kept/command";
    shared.ProgramTitle[5] = "KEPT";
    bar->Command3D1(25)->setPicture(solid(Qt::yellow));
    shared.ProgramTitle[4] = "OLD";

    LoadProgramIcons(app, *bar);
    const auto commands = shared.ProgramCommand;
    const auto titles = shared.ProgramTitle;
    std::vector<QImage> pictures;
    for (int i = 21; i <= 41; ++i)
        pictures.push_back(bar->Command3D1(i)->Picture());

    // A different active window before the second load, so that taking the handle again would
    // change the stored value.
    platform.active = 0x999;
    LoadProgramIcons(app, *bar);
    EXPECT_EQ(shared.ProgramCommand, commands);
    EXPECT_EQ(shared.ProgramTitle, titles);
    for (int i = 21; i <= 41; ++i)
        EXPECT_EQ(bar->Command3D1(i)->Picture(), pictures[std::size_t(i - 21)]) << i;
    EXPECT_EQ(shared.ActiveWindowHandle, 0x4400001u) << "taken once, at the first run";

    EXPECT_EQ(shared.ProgramCommand[5], "/kept/command");
    EXPECT_EQ(shared.ProgramTitle[5], "KEPT");
    EXPECT_EQ(pixel(5), QColor(Qt::yellow));
    EXPECT_EQ(shared.ProgramTitle[4], "OLD") << "an empty key changes nothing";
    EXPECT_EQ(pixel(1), QColor(Qt::blue));
}

TEST_F(ProgramIconsTest, AnIconThatFitsTheButtonIsDrawnPixelForPixel)
{
    forms::Command3D* button = bar->Command3D1(21);
    ASSERT_EQ(button->height(), 33);
    ASSERT_GE(button->pictureRoom().height(), 33);
    // The sizes have to rise. A pixel's colour depends on its position alone, so a small pattern
    // is also part of a larger one, and in falling order a picture left over from the pass before
    // would still be found. At 33 the icon is as high as the button: the outline covers rows 0 and
    // 32, and the 31 rows between them are what inside() keeps.
    for (const int size : {16, 32, 33}) {
        platform.icons["/usr/bin/pattern"] = {ringed(size)};
        entries("Icon_1=/usr/bin/pattern|1|P|\n");
        LoadProgramIcons(app, *bar);
        const QImage shown = button->grab().toImage();
        EXPECT_NE(find(shown, inside(ringed(size))), QPoint(-1, -1)) << size << " pixels";
        for (int x = 0; x < shown.width(); ++x) {
            ASSERT_EQ(shown.pixelColor(x, 0), QColor(Qt::black)) << "the outline stays, " << x;
            ASSERT_EQ(shown.pixelColor(x, shown.height() - 1), QColor(Qt::black)) << x;
        }
        button->setDown(true);
        // Any position counts as a match, so the picture may move when the button is pressed, but
        // it may not be scaled or blurred.
        EXPECT_NE(find(button->grab().toImage(), inside(ringed(size))), QPoint(-1, -1))
            << size << " pixels, pressed";
        button->setDown(false);
    }
}

TEST_F(ProgramIconsTest, OnADenseScreenEveryPixelOfTheIconBecomesASquare)
{
    platform.icons["/usr/bin/pattern"] = {ringed(32)};
    entries("Icon_1=/usr/bin/pattern|1|P|\n");
    LoadProgramIcons(app, *bar);
    forms::Command3D* button = bar->Command3D1(21);
    // The visible 30 x 30 pixels have to appear as 60 x 60 at ratio 2 and as 90 x 90 at ratio 3,
    // with no smoothing between neighbours.
    for (const int ratio : {2, 3})
        EXPECT_NE(find(paintAt(button, ratio), enlarged(inside(ringed(32)), ratio)), QPoint(-1, -1))
            << ratio;
}

} // namespace
