#pragma once

#include "platform/PlatformTypes.h"
#include "platform/forms/Control.h"

#include <QComboBox>
#include <QList>
#include <QListWidget>
#include <QRegularExpression>
#include <functional>
#include <vector>

namespace kestrel::forms {

// Whether a file name matches a file list's pattern: one or more wildcard patterns ("*.exe",
// "report?.txt") separated by ";", compared without regard to case as on the old desktop;
// "*.*" and "*" match every name, also one without a dot. An empty pattern matches all.
bool matchesFilePattern(const QString& name, const QString& pattern);

// The same rule, read once for many names.
class FilePattern
{
public:
    explicit FilePattern(const QString& pattern);
    bool matches(const QString& name) const;

private:
    std::vector<QRegularExpression> m_parts;
    bool m_all = false;
};

// The volume of a list that holds path: the one whose mount point is the longest leading
// part of it; -1 when none does.
int volumeHolding(const QList<Volume>& volumes, const QString& path);

// The drive list: a drop-down list of the mounted volumes, from the platform, each shown by
// its mount point and name. Drive is the chosen volume's mount point; it starts as the one
// that holds the current folder. The list is read anew each time it drops down. Change runs
// when another volume is chosen, by the user or by setDrive.
class DriveList : public ControlWidget<QComboBox>
{
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent);
    QString Drive() const { return m_drive; }
    // Chooses the volume that holds path; false (and no change) when no volume does.
    bool setDrive(const QString& path);
    int ListCount() const { return count(); }
    QString List(int index) const;
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index);
    // Reads the mounted volumes again; the chosen one stays chosen while it is mounted.
    void refresh();
    void showPopup() override;

protected:
    void attached() override;
    bool clicksOnRelease() const override { return false; }

private:
    void chosen();
    QList<Volume> m_volumes;
    QString m_drive;
};

// What the folder list and the file list share: a list of which the user picks one item
// (ListIndex, Click) and their colours.
class PathList : public ControlWidget<QListWidget>
{
    Q_OBJECT
public:
    void setBackColor(const QColor& color);
    void setForeColor(const QColor& color);

protected:
    PathList(QWidget* parent, Kind kind);
    bool clicksOnRelease() const override { return false; }
    int selectedRow() const;
    void selectRow(int row);
    // Clears and refills the list without a Click.
    void fill(const std::function<void()>& addItems);

private:
    void selectionMoved();
    int m_picked = -1;
};

// The folder list: the folders from the root down to Path, each below its parent, and then
// the folders inside Path (hidden ones left out), sorted without regard to case. A double
// click on a folder makes it the Path. As on the old toolkit, List and ListIndex count
// the folders inside Path from 0, Path itself is -1, its parent -2 and so on; ListCount is
// the number of folders inside Path. Change runs when Path changes, Click when the user
// (or setListIndex) highlights another folder.
class DirList : public PathList
{
    Q_OBJECT
public:
    explicit DirList(QWidget* parent);

    QString Path() const { return m_path; }
    // Goes to a folder (a relative path counts from Path); false, and no change, when it is
    // no folder.
    bool setPath(const QString& path);
    int ListCount() const { return count() - m_levels; }
    QString List(int index) const;
    int ListIndex() const;
    void setListIndex(int index);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void openRow(int row);
    QString m_path;
    QStringList m_rowPaths;
    int m_levels = 0;
};

// The file list: the files of the folder Path whose names match Pattern (hidden files left
// out), sorted without regard to case. With includeExecutables it also lists the files that
// may be run, whatever their names: the program files of a Linux system have no extension.
// FileName is the picked file's name; setting it to a full path also sets Path, and setting
// it to a pattern sets Pattern.
class FileList : public PathList
{
    Q_OBJECT
public:
    explicit FileList(QWidget* parent);

    QString Path() const { return m_path; }
    // Lists another folder; false, and the list stays as it was, when it is no folder.
    bool setPath(const QString& path);
    QString Pattern() const { return m_pattern; }
    void setPattern(const QString& pattern);
    void setIncludeExecutables(bool on);
    QString FileName() const;
    void setFileName(const QString& name);
    int ListCount() const { return count(); }
    QString List(int index) const;
    int ListIndex() const { return selectedRow(); }
    void setListIndex(int index) { selectRow(index); }
    // Reads the folder again.
    void Refresh();

    std::function<void()> onPathChange;
    std::function<void()> onPatternChange;

private:
    QString m_path;
    QString m_pattern = QStringLiteral("*.*");
    bool m_executables = false;
};

} // namespace kestrel::forms
