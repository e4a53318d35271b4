#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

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

// A 32x32 picture, transparent but for the source with each of its pixels a factor x factor
// square, its top left corner at `at`: how a small icon is drawn.
QImage inRoom(const QImage& source, int factor, QPoint at);

// Sets environment variables for one test and puts the old values back afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();
    void set(const char* name, const QString& value);

private:
    struct Saved
    {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    QList<Saved> m_saved;
};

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

} // namespace kestrel::icons::test

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
