/*
 * Puts icon files, whole or damaged, through the parser and checks what has to hold whatever the
 * bytes are. The bytes are copied to an ExactBuffer, the icons are counted, and the images of each
 * icon looked at are decoded one by one and then drawn as a whole; the sizes come back in an
 * Outcome for the test to compare. The hand-made programs pick their images from depths.ico by
 * position, so they depend on the order in that fixture.
 */
#include "DamagedFiles.h"

#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

#include <gtest/gtest.h>

namespace kestrel::icons::test {

QSize sizeOf(const QImage& image)
{
    return image.isNull() ? QSize() : image.size();
}

namespace {

Outcome exercise(QByteArrayView file)
{
    Outcome outcome;
    outcome.count = countIconsInData(file);
    EXPECT_GE(outcome.count, 0);
    EXPECT_LE(outcome.count, kMaxIcons);
    // Crafted files list thousands of icons: the first ones and the last stand for them all.
    QList<int> indices;
    for (int i = 0; i < qMin(outcome.count, kExercisedIcons); ++i)
        indices.append(i);
    // With 20 icons the indices are 0 to 15 and then 19, so outcome.icons gets at most 17 entries.
    if (outcome.count > kExercisedIcons)
        indices.append(outcome.count - 1);
    for (const int index : std::as_const(indices)) {
        const IconGroup group = iconGroup(file, index);
        EXPECT_LE(group.images.size(), kMaxImagesPerGroup);
        for (const QByteArrayView image : group.images) {
            // The group holds views, not copies, so both ends of each must lie inside the buffer.
            EXPECT_GE(image.data(), file.data());
            EXPECT_LE(image.data() + image.size(), file.data() + file.size());
            const QImage decoded = decodeIconImage(image);
            if (!decoded.isNull()) {
                EXPECT_LE(qint64(decoded.width()) * decoded.height(), kMaxImagePixels);
            }
        }
        const QImage chosen = chosenImage(group);
        const QImage drawn = loadIconFromData(file, index);
        // Loading by index must agree with choosing from the group: both give an image or neither
        // does.
        EXPECT_EQ(drawn.isNull(), chosen.isNull());
        if (!drawn.isNull()) {
            EXPECT_EQ(drawn.size(), QSize(32, 32));
            EXPECT_EQ(drawn.format(), QImage::Format_ARGB32_Premultiplied);
        }
        outcome.icons.append(sizeOf(chosen));
    }
    EXPECT_TRUE(iconGroup(file, outcome.count).images.isEmpty()) << "no icon past the count";
    EXPECT_TRUE(loadIconFromData(file, outcome.count).isNull());
    return outcome;
}

} // namespace

Outcome exerciseExact(QByteArrayView bytes)
{
    const ExactBuffer buffer(bytes);
    return exercise(buffer.view());
}

QList<QByteArray> depthImages()
{
    return icoImages(readFile(fixturePath("depths.ico")));
}

BuiltPe handMadePe()
{
    const QList<QByteArray> images = depthImages();
    PeSpec spec;
    // With any other number of images the icon list stays empty and the groups name icons that do
    // not exist.
    if (images.size() == 8)
        spec.icons = {images[4], images[1], images[3]};
    spec.groups = {{1, 2}, {3}, {2}};
    return buildPe(spec);
}

BuiltNe handMadeNe(quint16 alignShift)
{
    const QList<QByteArray> images = depthImages();
    NeSpec spec;
    spec.alignShift = alignShift;
    if (images.size() == 8)
        spec.icons = {images[4], images[1]};
    spec.groups = {{"MAIN", 0, {1, 2}}, {{}, 2, {2}}};
    return buildNe(spec);
}

void decodeExact(QByteArrayView image)
{
    const ExactBuffer buffer(image);
    const std::optional<ImageInfo> info = readImageInfo(buffer.view());
    const QImage decoded = decodeIconImage(buffer.view());
    if (!decoded.isNull()) {
        // On failure ASSERT_TRUE leaves the function, so the next line does not dereference an
        // empty info.
        ASSERT_TRUE(info);
        EXPECT_EQ(decoded.size(), QSize(info->width, info->height));
        EXPECT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied);
    }
}

} // namespace kestrel::icons::test
