// Writes the PNG images that the icon fixtures are made of (packed by icotool, linked by the MinGW
// tools). The tests compare decoded icons with these files.
#include <QDir>
#include <QImage>
#include <QString>
#include <cstdio>
#include <functional>

namespace {

using Pattern = std::function<QRgb(int x, int y, int w, int h)>;

// Four solid quadrants: their centres keep their colour when the image is scaled.
QRgb quadrant(int x, int y, int w, int h)
{
    static const QRgb colors[4] = {qRgb(220, 30, 30), qRgb(30, 180, 40), qRgb(20, 40, 200),
                                   qRgb(240, 200, 20)};
    return colors[(x >= w / 2 ? 1 : 0) + (y >= h / 2 ? 2 : 0)];
}

// Opaque except a transparent ring, for depths whose transparency is the AND mask.
Pattern ringed(Pattern inner)
{
    return [inner](int x, int y, int w, int h) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
            return qRgba(0, 0, 0, 0);
        return inner(x, y, w, h);
    };
}

// Straight alpha falling across the image, for 32-bit images.
Pattern fading(Pattern inner)
{
    return [inner](int x, int y, int w, int h) {
        const QRgb c = inner(x, y, w, h);
        return qRgba(qRed(c), qGreen(c), qBlue(c), 255 - (x * 200) / w);
    };
}

QRgb twoColors(int x, int y, int, int)
{
    return ((x / 4 + y / 4) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

QRgb fifteenColors(int x, int y, int w, int h)
{
    // 15, not 16: the transparent ring takes a palette entry of its own.
    const int cell = ((x * 4 / w) + 4 * (y * 4 / h)) % 15;
    return qRgb(cell * 16, 255 - cell * 12, (cell % 3) * 100);
}

QRgb sixtyFourColors(int x, int y, int, int)
{
    return qRgb((x / 4) * 32, (y / 4) * 32, 100);
}

QRgb manyColors(int x, int y, int, int)
{
    return qRgb(x * 12, y * 12, (x * y) % 256);
}

bool write(const QString& folder, const QString& name, int w, int h, const Pattern& pattern)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pattern(x, y, w, h));
    }
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const bool ok =
        // The three icons of the Windows program.
        write(folder, "pe-a16.png", 16, 16, fading(quadrant)) &&
        write(folder, "pe-a32.png", 32, 32, fading(quadrant)) &&
        write(folder, "pe-b48.png", 48, 48, ringed(quadrant)) &&
        write(folder, "pe-c32.png", 32, 32, ringed(sixtyFourColors)) &&
        // The images of the .ico file, one per colour depth.
        write(folder, "ico-1bit-33.png", 33, 33, ringed(twoColors)) &&
        write(folder, "ico-4bit-16.png", 16, 16, ringed(fifteenColors)) &&
        write(folder, "ico-8bit-32.png", 32, 32, ringed(sixtyFourColors)) &&
        write(folder, "ico-24bit-20.png", 20, 20, ringed(manyColors)) &&
        write(folder, "ico-32bit-32.png", 32, 32, fading(manyColors)) &&
        write(folder, "ico-32bit-48.png", 48, 48, fading(quadrant)) &&
        write(folder, "ico-png-256.png", 256, 256, fading(quadrant)) &&
        write(folder, "ico-32bit-24.png", 24, 24, fading(quadrant));
    return ok ? 0 : 1;
}
