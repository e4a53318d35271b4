// Every cut-off length and a few thousand random byte changes (fixed seeds, so a failure
// replays) of the fixture files, under the sanitizers.
#include "DamagedFiles.h"
#include "TestFiles.h"
#include "platform/linux/icons/FileIcons.h"
#include "platform/linux/icons/IconImage.h"
#include "platform/linux/icons/IconResources.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace kestrel::icons;
using namespace kestrel::icons::test;

namespace {

struct Fixture
{
    const char* name;
    std::function<QByteArray()> bytes;
    int count;
};

const Fixture kFixtures[] = {
    {"program64", [] { return readFile(fixturePath("program64.exe")); }, 3},
    {"library32", [] { return readFile(fixturePath("library32.dll")); }, 3},
    {"depthsIco", [] { return readFile(fixturePath("depths.ico")); }, 1},
    {"handMadePe", [] { return handMadePe().bytes; }, 3},
    {"handMadeNe", [] { return handMadeNe().bytes; }, 2},
};

void PrintTo(const Fixture& fixture, std::ostream* out)
{
    *out << fixture.name;
}

class DamagedFileTest : public ::testing::TestWithParam<Fixture>
{
};

TEST_P(DamagedFileTest, EveryTruncation)
{
    const QByteArray file = GetParam().bytes();
    const Outcome whole = exerciseExact(file);
    ASSERT_EQ(whole.count, GetParam().count);
    ASSERT_FALSE(whole.icons.contains(QSize()));
    for (qsizetype length = 0; length <= file.size(); ++length) {
        const Outcome cut = exerciseExact(QByteArrayView(file).first(length));
        ASSERT_LE(cut.count, whole.count) << "length " << length;
        if (HasFailure())
            FAIL() << "at length " << length;
    }
}

TEST_P(DamagedFileTest, RandomByteChanges)
{
    const QByteArray file = GetParam().bytes();
    ASSERT_FALSE(file.isEmpty());
    std::mt19937 random(20240611); // fixed, so that a failure can be replayed
    const quint32 structureEnd = quint32(qMin<qsizetype>(file.size(), 1024));
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = file;
        const int changes = 1 + int(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Half the changes hit the headers and directories at the start of the file.
            const quint32 range = (random() % 2) ? structureEnd : quint32(file.size());
            const qsizetype at = qsizetype(random() % range);
            damaged[at] = char(quint8(damaged[at]) ^ quint8(1 + random() % 255));
        }
        exerciseExact(damaged);
        if (HasFailure())
            FAIL() << "in round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedFileTest, ::testing::ValuesIn(kFixtures),
                         [](const auto& test) { return std::string(test.param.name); });

// The containers only hand out images whose bytes lie in the file, so cut and damaged images are
// fed to the decoder directly.
TEST(DamagedImages, EveryTruncationOfEveryImage)
{
    const QList<QByteArray> images = depthImages();
    ASSERT_EQ(images.size(), 8);
    for (qsizetype i = 0; i < images.size(); ++i) {
        for (qsizetype length = 0; length <= images[i].size(); ++length) {
            decodeExact(QByteArrayView(images[i]).first(length));
            if (HasFailure())
                FAIL() << "image " << i << " cut to " << length;
        }
    }
}

TEST(DamagedImages, RandomChangesToHeadersAndPalettes)
{
    const QList<QByteArray> images = depthImages();
    ASSERT_EQ(images.size(), 8);
    std::mt19937 random(7031);
    for (int round = 0; round < 4000; ++round) {
        QByteArray image = images[random() % images.size()];
        // DIB header and colour table, or the PNG signature and header chunk.
        const quint32 range = quint32(qMin<qsizetype>(image.size(), 40 + 1024));
        for (int i = 0, changes = 1 + int(random() % 3); i < changes; ++i) {
            const qsizetype at = qsizetype(random() % range);
            image[at] = char(quint8(image[at]) ^ quint8(1 + random() % 255));
        }
        decodeExact(image);
        if (HasFailure())
            FAIL() << "in round " << round;
    }
}

TEST(HugeFile, IsLookedAtOnlyWhereItsHeadersPoint)
{
    // Sparse files: no disk space, but a size well beyond what may be read into memory.
    const QTemporaryDir folder;
    const QString path = folder.filePath("huge.exe");
    const QByteArray program = readFile(fixturePath("program64.exe"));
    ASSERT_FALSE(program.isEmpty());
    ASSERT_TRUE(writeFile(path, program));
    QFile file(path);
    if (!file.resize(qint64(3) << 30))
        GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(countIcons(path), 3);
    EXPECT_EQ(loadIcon(path, 0).size(), QSize(32, 32));

    // A PE header beyond the mapped first gigabyte is outside the file as far as we look.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const quint32 farAway = quint32(kMaxMappedBytes + 4096);
    char offset[4];
    qToLittleEndian(farAway, offset);
    ASSERT_TRUE(file.seek(0x3c));
    file.write(offset, 4);
    ASSERT_TRUE(file.seek(farAway));
    file.write("PE\0\0", 4);
    file.close();
    EXPECT_EQ(countIcons(path), 0);
}

TEST(TruncatedFiles, ThroughThePathApiAsInMemory)
{
    const QTemporaryDir folder;
    const QByteArray program = readFile(fixturePath("program64.exe"));
    ASSERT_FALSE(program.isEmpty());
    const QString path = folder.filePath("cut.exe");
    for (qsizetype length = 0; length <= program.size(); length += 97) {
        const QByteArrayView cut = QByteArrayView(program).first(length);
        ASSERT_TRUE(writeFile(path, cut));
        EXPECT_EQ(countIcons(path), countIconsInData(cut)) << length;
        EXPECT_EQ(loadIcon(path, 0).size(), loadIconFromData(cut, 0).size()) << length;
    }
}

} // namespace
