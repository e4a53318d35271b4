/*
 * Builds 16-bit programs in memory and checks that their icons are found, counted and loaded in
 * the order of the resource table. Each test runs once per alignment shift, which the fixture puts
 * into the file it builds. One test reads the bytes directly; the other writes them to disk and
 * compares the groups with those wrestool reports, so that the builder itself is checked by an
 * outside reader.
 */
#include "FileBuilders.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconResources.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

// A 16-bit program (made by the test, as no tool at hand links one) with a named group and an
// integer one; the resource table lists the named one first.
class NeProgramTest : public ::testing::TestWithParam<quint16>
{
protected:
    QByteArray program() const
    {
        const QList<QByteArray> images = icoImages(readFile(fixturePath("depths.ico")));
        NeSpec spec;
        spec.alignShift = GetParam();
        spec.icons = {images[1], images[2], images[3]}; // 16x16/4, 32x32/8, 20x20/24
        // The last lists are ids counted from 1: the named group holds the 16x16 and 32x32 images,
        // the group with id 7 the 20x20 one.
        spec.groups = {{"APPICON", 0, {1, 2}}, {{}, 7, {3}}};
        return buildNe(spec).bytes;
    }
};

TEST_P(NeProgramTest, IconsInTableOrder)
{
    const QByteArray file = program();
    EXPECT_EQ(detectIconFileKind(file), IconFileKind::NewExecutable);
    EXPECT_EQ(countIconsInData(file), 2);
    // Of the two images in the first group the 32x32 one fits exactly, so it comes back unscaled.
    EXPECT_EQ(firstDifference(loadIconFromData(file, 0), sourceImage("ico-8bit-32.png")),
              QString());
    EXPECT_EQ(firstDifference(loadIconFromData(file, 1),
                              inRoom(sourceImage("ico-24bit-20.png"), 1, {6, 6})),
              QString());
    EXPECT_TRUE(loadIconFromData(file, 2).isNull());
}

TEST_P(NeProgramTest, MatchesWrestool)
{
    const QTemporaryDir folder;
    const QString path = folder.filePath("program16.exe");
    ASSERT_TRUE(writeFile(path, program()));
    QString error;
    const QList<QList<ReferenceImage>> reference = wrestoolGroups(path, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const QList<QList<ReferenceImage>> expected = {{{16, 16, 4}, {32, 32, 8}}, {{20, 20, 24}}};
    EXPECT_EQ(reference, expected);
    EXPECT_EQ(countIcons(path), 2);
}

// NE resource offsets are stored in units of 1 << shift bytes: here 1, 16 and 512.
INSTANTIATE_TEST_SUITE_P(AlignShifts, NeProgramTest, ::testing::Values(0, 4, 9));

} // namespace
