/*
 * Finds a picture for a program or an icon name in the desktop's icon folders and fits it to the
 * drawing size. programIcon feeds names to namedIcon, which reads an absolute path directly and
 * otherwise asks the current theme, then the hicolor folders, then the pixmaps folder. A null
 * image sends the search on to the next source. Theme lookup and SVG drawing work only on the GUI
 * thread; elsewhere raster files can still be found. themeIcon may also change QIcon's
 * application-wide theme settings.
 */
#include "platform/linux/icons/DesktopIcons.h"
#include "platform/linux/icons/IconImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QThread>
#include <algorithm>

namespace kestrel::icons {

namespace {

constexpr int kFileAllocationLimitMb = 64;
constexpr int kMaxThemeSizeFolders = 256;
// Theme icons drawn as SVG are a few kilobytes; anything this large is not an icon.
constexpr qint64 kMaxSvgBytes = 4 * 1024 * 1024;
const QString kHicolor = QStringLiteral("hicolor");

bool onGuiThread()
{
    // The cast gives null both without an application and with a plain QCoreApplication.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

// An SVG drawn into kDrawSize x kDrawSize, keeping its proportions. Text in a drawing needs
// the fonts of a QGuiApplication, so without one (or off its thread) there is no image.
QImage svgImage(const QString& file)
{
    if (!onGuiThread())
        return {};
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxSvgBytes)
        return {};
    QSvgRenderer renderer(in.read(kMaxSvgBytes));
    if (!renderer.isValid())
        return {};
    QSizeF size = renderer.viewBoxF().size();
    if (size.isEmpty())
        size = renderer.defaultSize();
    if (size.isEmpty())
        size = QSizeF(kDrawSize, kDrawSize);
    // A 64 x 16 drawing becomes 32 x 8. One of 1000 x 1 rounds to a height of 0 and gives no
    // image.
    const QSize fitted = size.scaled(kDrawSize, kDrawSize, Qt::KeepAspectRatio).toSize();
    if (fitted.isEmpty())
        return {};
    QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the drawing need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), fitted));
    painter.end();
    return fitToDrawSize(image);
}

bool isSvgFile(const QString& file)
{
    return file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

// Theme lookup needs the XDG folders on QIcon's search path and a theme name; some platforms
// (offscreen, bare window managers) give neither.
void prepareIconTheme()
{
    // New folders go after the existing ones, so paths already set keep precedence, and a repeated
    // call finds nothing to add.
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList current = paths;
    for (const QString& folder : iconThemeDirs()) {
        if (!paths.contains(folder))
            paths.append(folder);
    }
    if (paths != current)
        QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(kHicolor);
    if (QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(kHicolor);
}

// Theme names carry no extension, but some entries give one anyway.
QString withoutImageExtension(const QString& name)
{
    // All three extensions have four characters, which chopped(4) relies on. Only one is taken
    // off: a.svg.png becomes a.svg.
    for (const char* extension : {".png", ".xpm", ".svg"}) {
        if (name.endsWith(QLatin1String(extension)))
            return name.chopped(4);
    }
    return name;
}

} // namespace

QStringList iconThemeDirs()
{
    // Order is precedence: the home folder comes first, and removeDuplicates keeps the first of
    // equal paths.
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.append(data + QStringLiteral("/icons"));
    folders.removeDuplicates();
    return folders;
}

QImage iconFileImage(const QString& file)
{
    if (!QFileInfo(file).isFile()) // not a folder, pipe or device
        return {};
    if (isSvgFile(file))
        return svgImage(file);
    QImageReader reader(file);
    // The limit, in megabytes, is a static setting of QImageReader and so holds for the whole
    // process.
    reader.setAllocationLimit(kFileAllocationLimitMb);
    const QSize size = reader.size();
    // An image of 256 x 128 is read as 32 x 16. Small images, and formats that report no size
    // beforehand, are left to fitToDrawSize.
    if (size.isValid() && (size.width() > kDrawSize || size.height() > kDrawSize))
        reader.setScaledSize(size.scaled(kDrawSize, kDrawSize, Qt::KeepAspectRatio));
    return fitToDrawSize(reader.read());
}

QImage themeIcon(const QString& name)
{
    if (!onGuiThread() || name.isEmpty())
        return {};
    prepareIconTheme();
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        return {};
    // The ratio of 1.0 keeps the result in plain pixels; on a display scaled by two the default
    // could give 64 x 64.
    return fitToDrawSize(icon.pixmap(QSize(kDrawSize, kDrawSize), 1.0).toImage());
}

QImage hicolorIcon(const QString& name, const QStringList& themeDirs)
{
    struct Candidate
    {
        int size; // 0 for a scalable drawing
        QString file;
    };
    QList<Candidate> candidates;
    for (const QString& folder : themeDirs) {
        const QDir theme(folder + u'/' + kHicolor);
        const QStringList sizes = theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& sizeFolder : sizes.first(qMin(sizes.size(), kMaxThemeSizeFolders))) {
            // "32x32", or "scalable" for drawings of any size.
            const QStringList sides = sizeFolder.split(u'x');
            bool ok = false;
            // 48x48 gives 48; 48x32, and 48x48@2 whose halves differ, give 0 with ok still false
            // and are skipped.
            const int side = sides.size() == 2 && sides[0] == sides[1] ? sides[0].toInt(&ok) : 0;
            const bool scalable = sizeFolder == u"scalable";
            if (!scalable && (!ok || side <= 0))
                continue;
            for (const char* extension : {".png", ".xpm", ".svg"}) {
                const QString file = theme.filePath(sizeFolder + QStringLiteral("/apps/") + name +
                                                    QLatin1String(extension));
                if (QFileInfo(file).isFile())
                    candidates.append({scalable ? 0 : side, file});
            }
        }
    }
    // The size nearest to the drawing size, the larger of two as near; a scalable drawing
    // fits any size but yields to an image made for exactly this one.
    const auto distance = [](const Candidate& c) {
        // With a drawing size of 32, an image of 32 scores -1, scalable 0, 31 and 33 both 2, and
        // 24 scores 16; 16 and 48 tie at 32, where the comparison below puts 48 first.
        return c.size == 0 ? 0 : 2 * qAbs(c.size - kDrawSize) - (c.size == kDrawSize ? 1 : 0);
    };
    // Stability keeps equal sizes in the order of themeDirs, then .png, .xpm, .svg within a
    // folder.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Candidate& a, const Candidate& b) {
                         const int da = distance(a), db = distance(b);
                         return da != db ? da < db : a.size > b.size;
                     });
    for (const Candidate& candidate : std::as_const(candidates)) {
        const QImage image = iconFileImage(candidate.file);
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage pixmapIcon(const QString& name, const QStringList& pixmapDirs)
{
    for (const QString& folder : pixmapDirs) {
        // The name as given comes first because namedIcon passes it with its extension, if it had
        // one.
        const QStringList files{name, name + QStringLiteral(".png"), name + QStringLiteral(".xpm"),
                                name + QStringLiteral(".svg")};
        for (const QString& file : files) {
            const QImage image = iconFileImage(folder + u'/' + file);
            if (!image.isNull())
                return image;
        }
    }
    return {};
}

QImage namedIcon(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    if (QDir::isAbsolutePath(icon))
        return iconFileImage(icon);
    // The name is joined into paths below, so ../x would lead out of the icon folders.
    if (icon.contains(u'/') || icon == u"." || icon == u"..")
        return {};
    const QString name = withoutImageExtension(icon);
    QImage image = themeIcon(name);
    if (image.isNull())
        image = hicolorIcon(name, iconThemeDirs());
    if (image.isNull())
        image = pixmapIcon(icon, {QStringLiteral("/usr/share/pixmaps")});
    return image;
}

QImage programIcon(const QString& programPath)
{
    for (const QString& icon : desktopIconsFor(programPath)) {
        const QImage image = namedIcon(icon);
        if (!image.isNull())
            return image;
    }
    // When no desktop entry gives an image, the program's file name serves as the icon name:
    // /usr/bin/editor looks for editor.
    return namedIcon(QFileInfo(programPath).fileName());
}

} // namespace kestrel::icons
