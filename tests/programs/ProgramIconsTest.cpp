#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"
#include "programs/ProgramIcons.h"

#include "BarFixture.h"

#include <QFile>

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

class ProgramIconsTest : public test::BarFixture
{
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        PlaceForm(app, *bar);
        platform.icons["/usr/bin/editor"] = {solid(Qt::red), solid(Qt::blue)};
        platform.icons["/opt/My Tools/big"] = {solid(Qt::green, 48)};
        platform.active = 0x4400001;
    }
    void entries(const QByteArray& lines)
    {
        QFile f(app.settings.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Program Icons]\n" + lines);
    }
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
    LoadProgramIcons(app, *bar);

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

} // namespace
