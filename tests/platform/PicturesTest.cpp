// The XPM pictures shipped with the program, read straight from their lines rather than through
// Qt's image plugins.
#include "platform/forms/Pictures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrel::forms;

namespace {

struct StringsCase
{
    // Also becomes the suffix of the test's name, for which GoogleTest accepts letters, digits and
    // underscores and requires uniqueness.
    const char* name;
    const char* text;
    QList<QByteArray> strings;
};

// GoogleTest finds this through the type's namespace and prints the name instead of the raw bytes
// of the case.
void PrintTo(const StringsCase& c, std::ostream* out)
{
    *out << c.name;
}

class XpmStringsTest : public testing::TestWithParam<StringsCase>
{
};

// Quotes inside a comment do not start a string, and an unclosed comment swallows the rest.
// Escapes are resolved: a\"b in the source gives a"b.
TEST_P(XpmStringsTest, AreTheQuotedStringsInOrder)
{
    EXPECT_EQ(xpmStrings(GetParam().text), GetParam().strings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XpmStringsTest,
    testing::Values(
        StringsCase{"c_source",
                    "/* XPM */\nstatic const char *a[] = {\n\"2 1 1 1\",\n\". c red\",\n"
                    "\"..\"};\n",
                    {"2 1 1 1", ". c red", ".."}},
        StringsCase{"comments_between_and_inside",
                    "{\"1 1 1 1\", /* \"not\" a line */ \"x c None\",\n/* pixels */ \"x\"}",
                    {"1 1 1 1", "x c None", "x"}},
        StringsCase{"escapes", R"({"a\"b", "c\\d"})", {"a\"b", "c\\d"}},
        StringsCase{"unclosed_comment", "\"one\" /* \"two\"", {"one"}},
        StringsCase{"nothing", "static char *a[] = {};", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadXpmTest, EveryButtonPictureIsWhatQtsOwnReaderMakesOfIt)
{
    const QStringList names = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.xpm")});
    // Without a minimum count, an empty resource folder would let the loop pass with nothing
    // compared.
    ASSERT_GE(names.size(), 10);
    for (const QString& name : names) {
        const QString path = QStringLiteral(":/icons/") + name;
        const QImage qt(path, "XPM");
        ASSERT_FALSE(qt.isNull()) << name.toStdString();
        const QImage ours = readXpm(path);
        ASSERT_EQ(ours.size(), qt.size()) << name.toStdString();
        // Both are brought to one pixel format, so a difference in storage does not count as a
        // difference in the picture.
        EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32),
                  qt.convertToFormat(QImage::Format_ARGB32))
            << name.toStdString();
    }
}

// The header says how many lines follow; Qt's reader believes it, so a picture cut short
// must never reach it.
TEST(ReadXpmTest, AFileCutShortOrNoXpmAtAllGivesNoPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed, and so written out, when the lambda returns its path. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    const auto write = [&dir](const char* name, const QByteArray& text) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    // The header gives width, height, number of colours and characters per pixel: "2 2 1 1" calls
    // for one colour line and two rows after it.
    const QString whole = write("whole.xpm", "{\"2 2 1 1\", \". c #FF0000\", \"..\", \"..\"}");
    const QImage image = readXpm(whole);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixelColor(1, 1), QColor(255, 0, 0));

    // One of the two promised rows is missing.
    EXPECT_TRUE(readXpm(write("short.xpm", "{\"2 2 1 1\", \". c #FF0000\", \"..\"}")).isNull());
    // Three colours and two rows would need five lines after the header; three are there.
    EXPECT_TRUE(
        readXpm(write("nocolours.xpm", "{\"2 2 3 1\", \". c #FF0000\", \"..\", \"..\"}")).isNull());
    EXPECT_TRUE(readXpm(write("header.xpm", "{\"two by two\", \"..\"}")).isNull());
    EXPECT_TRUE(readXpm(write("png.xpm", "\x89PNG\r\n\x1a\n")).isNull());
    EXPECT_TRUE(readXpm(dir.filePath(QStringLiteral("missing.xpm"))).isNull());
}

} // namespace
