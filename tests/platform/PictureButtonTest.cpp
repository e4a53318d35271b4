// How the 3-D command button shows its picture: at its own size when it fits the button, shrunk
// into the face otherwise, sharp unless the shrink is large.
#include "platform/forms/ThreeD.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kestrel::forms;

namespace {

QImage checkerboard(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

QSet<QRgb> colours(const QImage& image, const QRect& area)
{
    QSet<QRgb> found;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found.insert(rgb.pixel(x, y) & 0xffffff);
    }
    return found;
}

struct ShrinkCase
{
    const char* name;
    int pictureSide;
    bool smoothed;
};

void PrintTo(const ShrinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class PictureShrinkTest : public ::testing::TestWithParam<ShrinkCase>
{
};

// A 40 x 40 button with a bevel of 2: a face of 34 pixels inside the bevel.
TEST_P(PictureShrinkTest, OnlyALargeShrinkBlendsPixels)
{
    const ShrinkCase& c = GetParam();
    Command3D button(nullptr);
    button.resize(40, 40);
    button.setPicture(checkerboard(c.pictureSide));
    const QImage shown = button.grab().toImage();
    // The middle of the face, well inside the picture whatever its size.
    const QSet<QRgb> inside = colours(shown, QRect(12, 12, 16, 16));
    const QSet<QRgb> sharp{0x000000, 0xffffff};
    if (c.smoothed) {
        EXPECT_FALSE(inside.contains(0x000000) && inside.contains(0xffffff));
        EXPECT_GT(inside.size(), 0);
    } else {
        EXPECT_EQ(inside, sharp);
    }
}

const ShrinkCase kShrinks[] = {
    {"fitsTheButton", 40, false},    // drawn as it is
    {"slightlyTooLarge", 41, false}, // 41 to 34 drops rows
    {"justUnderAFifth", 42, false},  // 42 to 34
    {"twiceTheFace", 68, true},      // averaged
    {"muchLarger", 256, true},
};

INSTANTIATE_TEST_SUITE_P(Sizes, PictureShrinkTest, ::testing::ValuesIn(kShrinks),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PictureButton, APictureAsLargeAsTheButtonCoversTheBevelButNotTheOutline)
{
    Command3D button(nullptr);
    button.resize(37, 33); // a program button at 15 twips per pixel
    EXPECT_EQ(button.pictureRoom(), QSize(37, 33));
    for (const QSize size : {QSize(35, 31), QSize(37, 33)}) {
        QImage red(size, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        button.setPicture(red);
        const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(colours(shown, QRect(1, 1, 35, 31)), QSet<QRgb>{0xff0000}) << size.width();
        EXPECT_EQ(colours(shown, QRect(0, 0, 37, 1)), QSet<QRgb>{0x000000}) << size.width();
        EXPECT_EQ(colours(shown, QRect(0, 32, 37, 1)), QSet<QRgb>{0x000000}) << size.width();
        EXPECT_EQ(colours(shown, QRect(36, 0, 1, 33)), QSet<QRgb>{0x000000}) << size.width();
    }
}

TEST(PictureButton, OverTheBevelAPictureOfTheFaceColourLetsTheBevelShow)
{
    // A program's picture: its icon on the grey of the face, as large as the button.
    Command3D button(nullptr);
    button.resize(37, 33);
    QImage picture(37, 33, QImage::Format_RGB32);
    picture.fill(QColor(192, 192, 192));
    for (int y = 10; y < 20; ++y) {
        for (int x = 10; x < 20; ++x)
            picture.setPixel(x, y, qRgb(255, 0, 0));
    }
    picture.setPixel(20, 1, qRgb(0, 0, 255)); // an icon pixel on the bevel
    button.setPicture(picture);
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(5, 1) & 0xffffff, 0xffffffu) << "the raised bevel's light edge";
    EXPECT_EQ(shown.pixel(5, 31) & 0xffffff, 0x808080u) << "and its shadow";
    EXPECT_EQ(shown.pixel(20, 1) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(colours(shown, QRect(10, 10, 10, 10)), QSet<QRgb>{0xff0000});
}

TEST(PictureButton, ScaledPictureUsesNearestNeighbourToEnlarge)
{
    const QImage board = checkerboard(8);
    const QImage large = scaledPicture(board, QSize(24, 24));
    ASSERT_EQ(large.size(), QSize(24, 24));
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(large.pixel(x, y), board.pixel(x / 3, y / 3)) << x << "," << y;
    }
    EXPECT_EQ(fitPicture(board, QSize(8, 8)), board) << "a picture that fits is kept";
    EXPECT_EQ(fitPicture(board, QSize(4, 6)).size(), QSize(4, 4)) << "proportions are kept";
}

} // namespace
