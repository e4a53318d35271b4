/*
 * Offers list controls for picking a mounted volume, a folder and a file, with the name and mount
 * point matching they rely on. The folder and file lists follow one route when a path is set:
 * resolve it against the present path, give up if it is no folder, refill the rows, then report a
 * change. Their shared base remembers the picked row, so that refilling stays silent and a newly
 * selected row raises one Click. The volume list remembers a mount point instead, because row
 * numbers shift as volumes come and go. The lists do not call one another; what links them is
 * their change notifications.
 */
#include "platform/forms/FileLists.h"

#include "platform/Platform.h"
#include "platform/forms/Form.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>

namespace kestrel::forms {

namespace {

constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndent = 10;

// Draws each folder indented by its depth, so that the list reads as a path.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Only the left edge moves, so a row at level 3 starts 30 pixels in and still ends at the
        // same right edge.
        QStyleOptionViewItem indented = option;
        indented.rect.setLeft(option.rect.left() + kIndent * index.data(kLevelRole).toInt());
        QStyledItemDelegate::paint(painter, indented, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += kIndent * index.data(kLevelRole).toInt();
        return size;
    }
};

// An absolute path ignores base; a relative one is resolved against it, so "../b" from "/srv/a"
// gives "/srv/b". The work is on the text alone, and callers check for themselves that the result
// is a folder.
QString cleanAbsolute(const QString& base, const QString& path)
{
    return QDir::cleanPath(QDir(base).absoluteFilePath(path));
}

// A name read from the disk that does not come back as the same bytes (not UTF-8) names no
// file that the program could open; such entries are left out.
bool reachable(const QString& folder, const QString& name)
{
    // Only a name with a replacement character can have lost bytes in decoding.
    return !name.contains(QChar::ReplacementCharacter) ||
           QFileInfo::exists(QDir(folder).filePath(name));
}

// The file system type is asked before the removable flag, so a removable volume holding iso9660
// gets the disc icon, not the floppy one.
QIcon volumeIcon(const Volume& v)
{
    static const QStringList network{"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs"};
    static const QStringList disc{"iso9660", "udf"};
    QStyle* style = QApplication::style();
    if (network.contains(v.fileSystem))
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    if (disc.contains(v.fileSystem))
        return style->standardIcon(QStyle::SP_DriveCDIcon);
    return style->standardIcon(v.removable ? QStyle::SP_DriveFDIcon : QStyle::SP_DriveHDIcon);
}

} // namespace

// Splits at semicolons and trims each part: "*.txt; *.md" becomes two expressions, and a name
// needs to match just one of them, in any case of letters.
FilePattern::FilePattern(const QString& pattern)
{
    for (const QString& raw : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = raw.trimmed();
        if (p.isEmpty())
            continue;
        // As a plain wildcard "*.*" would demand a dot and miss a name such as "README", so it is
        // taken to mean every file, whatever other parts stand beside it.
        if (p == QLatin1String("*.*") || p == QLatin1String("*")) {
            m_all = true;
            return;
        }
        m_parts.push_back(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                             QRegularExpression::CaseInsensitiveOption));
    }
    // A pattern with no usable part, such as "" or " ; ", lets every name through.
    m_all = m_parts.empty();
}

bool FilePattern::matches(const QString& name) const
{
    if (m_all)
        return true;
    for (const QRegularExpression& re : m_parts)
        if (re.match(name).hasMatch())
            return true;
    return false;
}

bool matchesFilePattern(const QString& name, const QString& pattern)
{
    return FilePattern(pattern).matches(name);
}

// The longest mount point that holds the path wins: with "/" and "/media/usb" mounted,
// "/media/usb/a" belongs to the second. On a tie the earlier volume stays, and -1 means that none
// holds it.
int volumeHolding(const QList<Volume>& volumes, const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        const QString mount = QDir::cleanPath(volumes[i].mountPoint);
        // The added slash keeps "/media/usb" from claiming "/media/usb2". The root needs its own
        // case, since "/" plus a slash would be "//", which starts no cleaned path.
        const bool holds = clean == mount ||
                           (mount == QLatin1String("/") && clean.startsWith(mount)) ||
                           clean.startsWith(mount + QLatin1Char('/'));
        if (holds && mount.size() > bestLength) {
            best = i;
            bestLength = mount.size();
        }
    }
    return best;
}

DriveList::DriveList(QWidget* parent) : ControlWidget(Kind::DriveList, parent)
{
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::chosen);
}

void DriveList::attached()
{
    refresh();
    // The starting volume is selected with signals blocked and m_drive is set by hand, so chosen()
    // does not run and no Change is raised for it.
    QSignalBlocker blocker(this);
    setCurrentIndex(volumeHolding(m_volumes, QDir::currentPath()));
    m_drive = currentIndex() >= 0 ? m_volumes[currentIndex()].mountPoint : QString();
}

void DriveList::refresh()
{
    if (!form())
        return;
    m_volumes = form()->platform().mountedVolumes();
    {
        // Clearing and adding items move the current index; unblocked, chosen() would run on those
        // passing states and raise Change for them. It is called once instead, after the old
        // volume has been looked up again by its mount point.
        QSignalBlocker blocker(this);
        clear();
        for (const Volume& v : m_volumes) {
            const bool named = !v.label.isEmpty() && v.label != v.mountPoint;
            addItem(volumeIcon(v),
                    named ? QStringLiteral("%1 [%2]").arg(v.mountPoint, v.label) : v.mountPoint);
        }
        int keep = -1;
        for (int i = 0; i < m_volumes.size(); ++i)
            if (m_volumes[i].mountPoint == m_drive)
                keep = i;
        setCurrentIndex(keep);
    }
    // A chosen volume that has gone leaves the list with none chosen.
    chosen();
}

void DriveList::showPopup()
{
    refresh();
    QComboBox::showPopup();
}

// Compares mount points, not indexes, so a volume that merely moved to another row raises nothing.
// m_drive is stored before raiseChange(), so a handler that comes back here with the same volume
// stops at the comparison.
void DriveList::chosen()
{
    const int i = currentIndex();
    const QString now = i >= 0 && i < m_volumes.size() ? m_volumes[i].mountPoint : QString();
    if (now == m_drive)
        return;
    m_drive = now;
    raiseChange();
}

// Takes any path, not just a mount point, and looks it up among the volumes of the last refresh.
// Change comes through the index signal, so choosing the present volume again returns true without
// one.
bool DriveList::setDrive(const QString& path)
{
    const int i = volumeHolding(m_volumes, path);
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

QString DriveList::List(int index) const
{
    return index >= 0 && index < count() ? itemText(index) : QString();
}

void DriveList::setListIndex(int index)
{
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

PathList::PathList(QWidget* parent, Kind kind) : ControlWidget(kind, parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QListWidget::itemSelectionChanged, this, &PathList::selectionMoved);
}

// Reads the selection, not the current row, because a list can have a current row with nothing
// selected.
int PathList::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PathList::selectRow(int row)
{
    if (row < 0 || row >= count()) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(row);
        scrollToItem(item(row));
    }
    // Usually the selection signal has already done this and m_picked makes the second call do
    // nothing; with signals blocked, this call is the one that brings m_picked up to date.
    selectionMoved();
}

// Losing the selection is recorded without a Click, so picking the same row again afterwards
// counts as a new pick.
void PathList::selectionMoved()
{
    const int now = selectedRow();
    if (now == m_picked)
        return;
    m_picked = now;
    if (now >= 0)
        raiseClick();
}

// addItems must also restore the selection it wants: m_picked is taken from the result while
// signals are still blocked, so neither the refill nor the restored row raises Click.
void PathList::fill(const std::function<void()>& addItems)
{
    QSignalBlocker blocker(this);
    clear();
    addItems();
    m_picked = selectedRow();
}

void PathList::setBackColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, color);
    setPalette(pal);
}

void PathList::setForeColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

DirList::DirList(QWidget* parent) : PathList(parent, Kind::DirList)
{
    setItemDelegate(new IndentDelegate(this));
    const QString start = QDir::currentPath();
    setPath(QFileInfo(start).isDir() ? start : QDir::rootPath());
}

// Rows come in two runs: the folders from the root down to the path itself, then its subfolders.
// For "/usr/share" the first run is "/", "/usr" and "/usr/share", so m_levels is 3 and the first
// subfolder is row 3. A path that is no folder leaves everything as it was; the present path again
// rereads the disk without a Change.
bool DirList::setPath(const QString& path)
{
    // path may refer to an entry of m_rowPaths, as it does from openRow(), so it must not be read
    // after that list is replaced below.
    const QString target = cleanAbsolute(m_path.isEmpty() ? QDir::currentPath() : m_path, path);
    const QFileInfo info(target);
    if (!info.isDir())
        return false;
    const bool changed = target != m_path;
    m_path = target;

    QStringList ancestors;
    for (QString p = target;; p = QFileInfo(p).path()) {
        ancestors.prepend(p);
        // The second test ends the walk wherever a path is its own parent, which would otherwise
        // loop for ever.
        if (QDir(p).isRoot() || QFileInfo(p).path() == p)
            break;
    }
    const QStringList inside = QDir(target).entryList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    m_levels = static_cast<int>(ancestors.size());
    m_rowPaths = ancestors;
    QStyle* style = QApplication::style();
    fill([&] {
        for (int i = 0; i < ancestors.size(); ++i) {
            const QString& p = ancestors[i];
            const QString name = i == 0 ? p : QFileInfo(p).fileName();
            auto* it = new QListWidgetItem(style->standardIcon(QStyle::SP_DirOpenIcon), name, this);
            it->setData(kLevelRole, i);
            it->setToolTip(p);
        }
        for (const QString& name : inside) {
            // A skipped name goes into neither the rows nor m_rowPaths; the two must stay in step,
            // because a row number is used directly as an index into m_rowPaths.
            if (!reachable(target, name))
                continue;
            const QString p = QDir(target).filePath(name);
            m_rowPaths << p;
            auto* it =
                new QListWidgetItem(style->standardIcon(QStyle::SP_DirClosedIcon), name, this);
            it->setData(kLevelRole, m_levels);
            it->setToolTip(p);
        }
        // Path itself is highlighted, as ListIndex -1.
        setCurrentRow(m_levels - 1);
    });
    if (changed)
        raiseChange();
    return true;
}

// Gives the full path, not the name shown. Index 0 is the first subfolder and negative ones climb:
// with m_levels 3, -1 is the open folder, -3 the root, and -4 gives an empty string.
QString DirList::List(int index) const
{
    const int row = index + m_levels;
    return row >= 0 && row < m_rowPaths.size() ? m_rowPaths[row] : QString();
}

int DirList::ListIndex() const
{
    const int row = selectedRow();
    return row < 0 ? -1 : row - m_levels;
}

void DirList::setListIndex(int index)
{
    selectRow(index + m_levels);
}

void DirList::mouseDoubleClickEvent(QMouseEvent* event)
{
    PathList::mouseDoubleClickEvent(event);
    const QModelIndex at = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && at.isValid())
        openRow(at.row());
}

void DirList::openRow(int row)
{
    if (row >= 0 && row < m_rowPaths.size())
        setPath(m_rowPaths[row]);
}

FileList::FileList(QWidget* parent) : PathList(parent, Kind::FileList)
{
    const QString start = QDir::currentPath();
    // m_path must be a real folder from here on, since setPath() resolves relative paths against
    // it.
    m_path = QFileInfo(start).isDir() ? start : QDir::rootPath();
    Refresh();
}

bool FileList::setPath(const QString& path)
{
    const QString target = cleanAbsolute(m_path, path);
    if (!QFileInfo(target).isDir())
        return false;
    const bool changed = target != m_path;
    m_path = target;
    Refresh();
    if (changed && onPathChange)
        onPathChange();
    return true;
}

void FileList::setPattern(const QString& pattern)
{
    const bool changed = pattern != m_pattern;
    m_pattern = pattern;
    Refresh();
    if (changed && onPatternChange)
        onPatternChange();
}

void FileList::setIncludeExecutables(bool on)
{
    m_executables = on;
    Refresh();
}

void FileList::Refresh()
{
    // The picked file is remembered by name, as its row may shift, and has to be read before
    // fill() clears the list. If it is no longer listed, nothing is selected.
    const QString picked = FileName();
    // Regular files only: no folders, devices, pipes or sockets, and no dangling links.
    const QFileInfoList entries = QDir(m_path).entryInfoList(
        QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    // Built once for the whole listing, so the expressions are not compiled again for each name.
    const FilePattern pattern(m_pattern);
    QStringList names;
    for (const QFileInfo& f : entries) {
        // QDir lets links to devices through; a file picked here gets read.
        if (!f.isFile())
            continue;
        const bool wanted = pattern.matches(f.fileName()) || (m_executables && f.isExecutable());
        if (wanted && reachable(m_path, f.fileName()))
            names << f.fileName();
    }
    fill([&] {
        addItems(names);
        const auto same = findItems(picked, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!picked.isEmpty() && !same.isEmpty())
            setCurrentItem(same.first());
    });
}

QString FileList::FileName() const
{
    return List(selectedRow());
}

void FileList::setFileName(const QString& name)
{
    QString file = name;
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(cleanAbsolute(m_path, name));
        if (!setPath(info.path()))
            return;
        file = info.fileName();
    }
    if (file.contains(QLatin1Char('*')) || file.contains(QLatin1Char('?'))) {
        setPattern(file);
        return;
    }
    // An exact match comes first, so that where "Makefile" and "makefile" both exist the right one
    // is picked; only then is case ignored. With no match the selection is cleared.
    auto found = findItems(file, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        found = findItems(file, Qt::MatchFixedString);
    selectRow(found.isEmpty() ? -1 : row(found.first()));
}

QString FileList::List(int index) const
{
    // item() gives null for a row out of range, so FileName() can pass -1 when nothing is selected
    // and get an empty string.
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

} // namespace kestrel::forms
