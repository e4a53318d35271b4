/*
 * Checks which image of an icon group is taken for a room of 32x32, and what is drawn from it.
 * Each case builds a group from images of depths.ico, in the order it lists them, and passes it to
 * chooseImage for the position, chosenImage for the decoded picture and drawingImage for the
 * picture fitted into the room. A separate test covers the point where these part: a choice that
 * looks best but cannot be decoded.
 */
#include "TestFiles.h"
#include "platform/linux/icons/IconImage.h"

#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// Images of depths.ico: 0 33x33/1, 1 16x16/4, 2 32x32/8, 3 20x20/24, 4 32x32/32, 5 48x48/32,
// 6 256x256 PNG, 7 24x24/32.
struct ChoiceCase
{
    const char* name;
    QList<int> images;
    // Counts within the case's own list, not within depths.ico: for {1, 2, 4, 5} the answer 2
    // means image 4, the 32x32 one with 32 bits.
    int chosen; // position in images, -1 for none
    QSize chosenSize;
};

// Together the cases fix the ranking: exactly 32x32 first, then the smallest of the larger ones,
// then the largest of the smaller ones. Colours decide only between images of equal size, so 33x33
// with 1 bit beats 20x20 with 24 bits.
const ChoiceCase kCases[] = {
    {"exact32WithMostColours", {1, 2, 4, 5}, 2, QSize(32, 32)},
    {"exact32WithMostColoursListedLater", {4, 2}, 0, QSize(32, 32)},
    {"onlyOne8Bit", {2}, 0, QSize(32, 32)},
    {"exact32BeatsLargerAndSmaller", {5, 1, 2}, 2, QSize(32, 32)},
    {"aLargerOneBeatsASmallerOne", {1, 5}, 1, QSize(48, 48)},
    {"aHugeOneBeatsASmallerOne", {6, 1}, 0, QSize(256, 256)},
    {"largestOfTwoSmallerOnes", {3, 7}, 1, QSize(24, 24)},
    {"aSlightlyLargerOneBeatsMoreColours", {0, 3}, 0, QSize(33, 33)},
    {"leastShrunkOfTwoTooLarge", {6, 5, 0}, 2, QSize(33, 33)},
    {"tooLargeIsShrunk", {5, 6}, 0, QSize(48, 48)},
    {"pngOnlyIsShrunk", {6}, 0, QSize(256, 256)},
    {"empty", {}, -1, QSize()},
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImageChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
};

TEST_P(ImageChoiceTest, ChoosesTheImageThatFills32Best)
{
    const ChoiceCase& c = GetParam();
    const QList<QByteArray> images = icoImages(readFile(fixturePath("depths.ico")));
    // The cases index this list up to 6, so a fixture of another length must stop the test here.
    ASSERT_EQ(images.size(), 8);
    IconGroup group;
    for (const int index : c.images)
        group.images.append(images[index]);
    EXPECT_EQ(chooseImage(group), c.chosen);
    const QImage chosen = chosenImage(group);
    EXPECT_EQ(chosen.isNull() ? QSize() : chosen.size(), c.chosenSize);
    // Whatever its size, the image is drawn into the room of an icon.
    const QImage drawn = drawingImage(group);
    EXPECT_EQ(drawn.isNull() ? QSize() : drawn.size(), chosen.isNull() ? QSize() : QSize(32, 32));
    if (!drawn.isNull()) {
        EXPECT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageChoiceTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ImageChoice, FallsBackWhenTheBestImageDoesNotDecode)
{
    const QList<QByteArray> images = icoImages(readFile(fixturePath("depths.ico")));
    ASSERT_EQ(images.size(), 8);
    IconGroup group;
    const QByteArray cut = images[4].first(60); // the header of a 32x32 image, no pixels
    group.images = {cut, QByteArrayView("not an image"), images[1]};
    // The choice goes by what the header declares, so the cut image still wins with its 32x32.
    EXPECT_EQ(chooseImage(group), 0);
    // Decoding passes over the cut image and the plain text and arrives at the 16x16 one, which is
    // then drawn doubled.
    EXPECT_EQ(firstDifference(chosenImage(group), sourceImage("ico-4bit-16.png")), QString());
    EXPECT_EQ(firstDifference(drawingImage(group), inRoom(sourceImage("ico-4bit-16.png"), 2, {})),
              QString());
}

} // namespace
