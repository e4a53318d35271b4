#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace kestrel::icons::test {

// A file made in the build directory by the fixture commands.
QString fixturePath(const QString& name);
QByteArray readFile(const QString& path);
bool writeFile(const QString& path, QByteArrayView bytes, bool executable = false);

// A fixture PNG as the decoder should give it back: ARGB32_Premultiplied.
QImage sourceImage(const QString& name);

// The raw image bytes (DIB or PNG) of each entry of an .ico file, read by the test's own walk of
// the ICONDIR so that the parser under test is not its own reference.
QList<QByteArray> icoImages(QByteArrayView ico);

// Output of a tool; an empty result and a failure message in *error when it does not run cleanly.
QByteArray runTool(const QString& program, const QStringList& arguments, QString* error);

// What icoutils see in a Windows file: for each RT_GROUP_ICON in `wrestool -l` order, the
// (width, height, bit depth) of its images as `icotool -l` lists the extracted group.
struct ReferenceImage
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    friend bool operator==(const ReferenceImage&, const ReferenceImage&) = default;
};
QList<QList<ReferenceImage>> wrestoolGroups(const QString& file, QString* error);

// The first pixel where two images differ, for failure messages; empty when they are equal.
QString firstDifference(const QImage& actual, const QImage& expected);

// The bytes copied into a heap block of exactly their size, so that AddressSanitizer reports
// any read past the end (a QByteArray has a terminator and often spare capacity).
class ExactBuffer
{
public:
    explicit ExactBuffer(QByteArrayView bytes);
    QByteArrayView view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<char[]> m_data;
    qsizetype m_size = 0;
};

// A PE file with only a resource section holding RT_ICON resources with IDs 1, 2, ... and
// RT_GROUP_ICON resources with IDs 1, 2, ..., each naming icon IDs.
struct PeSpec
{
    QList<QByteArray> icons;
    QList<QList<quint16>> groups;
    bool pe32Plus = true;
};

// The file and where its parts are, for tests that damage them.
struct BuiltPe
{
    QByteArray bytes;
    qsizetype resourceSection = 0;       // file offset of the root resource directory
    qsizetype groupNameDirectory = 0;    // file offset of the RT_GROUP_ICON name directory
    qsizetype groupTypeEntry = 0;        // file offset of the root's RT_GROUP_ICON entry
    QList<qsizetype> iconDataEntries;    // IMAGE_RESOURCE_DATA_ENTRY of each icon
    QList<qsizetype> iconImages;         // the image bytes of each icon
};

BuiltPe buildPe(const PeSpec& spec);

// A 16-bit NE file with only a resource table.
struct NeGroup
{
    QByteArray name; // empty: an integer ID
    quint16 id = 0;
    QList<quint16> icons;
};

struct NeSpec
{
    QList<QByteArray> icons; // RT_ICON IDs 1, 2, ...
    QList<NeGroup> groups;
    quint16 alignShift = 4;
};

struct BuiltNe
{
    QByteArray bytes;
    qsizetype resourceTable = 0; // file offset of the alignment shift
};

BuiltNe buildNe(const NeSpec& spec);

void putU16(QByteArray& bytes, qsizetype offset, quint16 value);
void putU32(QByteArray& bytes, qsizetype offset, quint32 value);

} // namespace kestrel::icons::test
