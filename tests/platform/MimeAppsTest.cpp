/*
 * Checks how a default application is chosen for a MIME type, how the first application of a
 * category is found, and how the folders for both searches are derived from environment variables.
 * The lookup tests write a small set of lists, caches and desktop files into a temporary Tree,
 * then pass its folders and the findProgram stub to the code under test, so neither the machine's
 * own settings nor its installed programs affect the outcome. Results are compared mostly by
 * desktop file ID. The folder rules are tested separately, with a lookup function in place of the
 * real environment.
 */
#include "platform/MimeApps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace kestrel;

namespace {

using Files = std::vector<std::pair<const char*, QByteArray>>;

// Programs whose names start with "missing" are not installed; every other name is.
QString findProgram(const QString& name)
{
    // An empty string is how the stub reports a program as not installed; the path returned
    // otherwise need not exist on the machine.
    return name.startsWith(QLatin1String("missing")) ? QString() : "/usr/bin/" + name;
}

// A small desktop tree: the user's config and data folders, one system config folder and two
// system data folders, all inside a fresh temporary folder.
class Tree
{
public:
    // The folder paths are filled in whether or not a file is written below them, so a case can
    // leave out a whole folder and the lookup has to cope with its absence. The desktop names are
    // taken in the order in which they should be tried.
    explicit Tree(const Files& files, QStringList desktops = {})
    {
        m_folders.configHome = path("config");
        m_folders.configDirs = {path("etc")};
        m_folders.dataHome = path("data");
        m_folders.dataDirs = {path("usr"), path("opt")};
        m_folders.currentDesktops = std::move(desktops);
        for (const auto& [name, content] : files)
            write(name, content);
    }

    // Joins the name to the temporary root without creating anything, so it also serves for paths
    // that a test fills in by other means.
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // Creates the parent folders first, since opening a file for writing does not, and replaces a
    // file already there. ASSERT_TRUE returns from the function it stands in and needs a void one,
    // which is why it cannot be in the constructor; after a failure there, the constructor still
    // goes on to the next file.
    void write(const char* name, const QByteArray& content) const
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    const DesktopFolders& folders() const { return m_folders; }

private:
    // Deletes the whole tree when destroyed, so a Tree has to outlive the lookups made in it.
    QTemporaryDir m_dir;
    DesktopFolders m_folders;
};

// The extra text follows the Exec line in the same group, so it must consist of whole lines, each
// with its own line end: "Hidden=true\n" adds one key.
QByteArray app(const char* exec, const char* extra = "")
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=App\nExec=") + exec + "\n" + extra;
}

// Reduces the optional result to its ID, with "(none)" for an empty one, so that finding nothing
// can be stated in a table like any other expected result.
QString defaultFor(const Tree& tree, const char* mimeType = "text/plain")
{
    const auto found =
        defaultApplicationFor(QString::fromUtf8(mimeType), tree.folders(), findProgram);
    return found ? found->id : QStringLiteral("(none)");
}

struct LookupCase
{
    const char* name;
    // Paths relative to the tree's root, with their contents. The first part picks the level:
    // config and data are the user's, etc, usr and opt the system's.
    Files files;
    QStringList desktops;
    // The ID as the lists write it, or "(none)".
    const char* expected;
};

// Most cases set up two usable candidates, so that a wrong precedence shows up as the wrong ID and
// not as an empty result. A candidate that fails, because its file is gone, its program or TryExec
// is not installed, or it is no application, is skipped and the search goes on, first within the
// same line and then in later lists.
TEST(MimeAppsDefault, TheListsAndCachesInTheirOrder)
{
    // Both programs count as installed under findProgram, so where these two entries compete, the
    // lists and not availability decide.
    const QByteArray user = app("user-editor %F");
    const QByteArray system = app("system-editor %F");
    // Removals work downwards. If the user's list removes user.desktop and the usr list names
    // "user.desktop;system.desktop", the answer is system.desktop; a removal in the usr list does
    // not touch a default or cache entry of the user's. An ID such as kde-kate.desktop may be
    // found at kde/kate.desktop but is still reported with the dash. A user copy marked Hidden
    // ends the search for that ID instead of falling back to the system file. For
    // "../elsewhere.desktop" a usable entry does exist at that place, so following the path would
    // give a different answer.
    const LookupCase cases[] = {
        {"the user's list overrides the system list",
         {{"config/mimeapps.list", "[Default Applications]\ntext/plain=user.desktop;\n"},
          {"usr/applications/mimeapps.list", "[Default Applications]\ntext/plain=system.desktop\n"},
          {"data/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "user.desktop"},
        {"the system list serves when the user's names nothing for the type",
         {{"config/mimeapps.list", "[Default Applications]\ntext/html=user.desktop;\n"},
          {"usr/applications/mimeapps.list", "[Default Applications]\ntext/plain=system.desktop\n"},
          {"data/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"a list of the current desktop comes before the general one",
         {{"config/xfce-mimeapps.list", "[Default Applications]\ntext/plain=system.desktop\n"},
          {"config/mimeapps.list", "[Default Applications]\ntext/plain=user.desktop\n"},
          {"data/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {"xfce"},
         "system.desktop"},
        {"the desktops are tried in turn",
         {{"config/mate-mimeapps.list", "[Default Applications]\ntext/plain=system.desktop\n"},
          {"config/mimeapps.list", "[Default Applications]\ntext/plain=user.desktop\n"},
          {"data/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {"ubuntu", "mate"},
         "system.desktop"},
        {"another desktop's list does not count",
         {{"config/kde-mimeapps.list", "[Default Applications]\ntext/plain=system.desktop\n"},
          {"config/mimeapps.list", "[Default Applications]\ntext/plain=user.desktop\n"},
          {"data/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {"gnome"},
         "user.desktop"},
        {"a desktop-specific list gives defaults only",
         {{"config/xfce-mimeapps.list", "[Added Associations]\ntext/plain=system.desktop\n"},
          {"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=user.desktop;\n"},
          {"usr/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {"xfce"},
         "user.desktop"},
        {"a removed association is passed over in the cache",
         {{"config/mimeapps.list", "[Removed Associations]\ntext/plain=user.desktop;\n"},
          {"usr/applications/mimeinfo.cache",
           "[MIME Cache]\ntext/plain=user.desktop;system.desktop;\n"},
          {"usr/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"a removal takes back a default of its own level or below",
         {{"config/mimeapps.list", "[Removed Associations]\ntext/plain=user.desktop;\n"},
          {"usr/applications/mimeapps.list",
           "[Default Applications]\ntext/plain=user.desktop;system.desktop\n"},
          {"usr/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"a removal in a system list leaves the user's default alone",
         {{"config/mimeapps.list", "[Default Applications]\ntext/plain=user.desktop\n"},
          {"usr/applications/mimeapps.list", "[Removed Associations]\ntext/plain=user.desktop\n"},
          {"data/applications/user.desktop", user}},
         {},
         "user.desktop"},
        {"a removal in a system list leaves the user's cache alone",
         {{"data/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=user.desktop;\n"},
          {"usr/applications/mimeapps.list", "[Removed Associations]\ntext/plain=user.desktop\n"},
          {"data/applications/user.desktop", user}},
         {},
         "user.desktop"},
        {"a missing desktop file falls through to the next",
         {{"config/mimeapps.list",
           "[Default Applications]\ntext/plain=gone.desktop;system.desktop;\n"},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"an entry whose program is not installed falls through to the next list",
         {{"config/mimeapps.list", "[Default Applications]\ntext/plain=user.desktop\n"},
          {"etc/mimeapps.list", "[Default Applications]\ntext/plain=system.desktop\n"},
          {"data/applications/user.desktop", app("missing-editor %f")},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"an entry whose TryExec is not installed does not count",
         {{"config/mimeapps.list",
           "[Default Applications]\ntext/plain=user.desktop;system.desktop\n"},
          {"data/applications/user.desktop", app("user-editor", "TryExec=missing-check\n")},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"added associations serve when no list names a default",
         {{"etc/mimeapps.list", "[Added Associations]\ntext/plain=gone.desktop;system.desktop;\n"},
          {"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=user.desktop;\n"},
          {"usr/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"mimeinfo.cache only",
         {{"opt/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=system.desktop;\n"},
          {"opt/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"the caches in the order of their folders",
         {{"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=system.desktop;\n"},
          {"opt/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=user.desktop;\n"},
          {"opt/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "system.desktop"},
        {"nothing at all", {}, {}, "(none)"},
        {"lists for other types only",
         {{"config/mimeapps.list", "[Default Applications]\ntext/html=user.desktop\n"},
          {"usr/applications/mimeinfo.cache", "[MIME Cache]\nimage/png=system.desktop;\n"},
          {"usr/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "(none)"},
        {"MIME types match without regard to case, lines may end in CR LF after a BOM",
         {{"config/mimeapps.list",
           "\xEF\xBB\xBF[Default Applications]\r\n Text/Plain = user.desktop ; \r\n"},
          {"data/applications/user.desktop", user}},
         {},
         "user.desktop"},
        {"the first key of a group counts",
         {{"config/mimeapps.list",
           "[Default Applications]\ntext/plain=user.desktop\ntext/plain=system.desktop\n"},
          {"data/applications/user.desktop", user},
          {"usr/applications/system.desktop", system}},
         {},
         "user.desktop"},
        {"a \"-\" in an ID may stand for a subfolder",
         {{"config/mimeapps.list", "[Default Applications]\ntext/plain=kde-kate.desktop\n"},
          {"usr/applications/kde/kate.desktop", app("kate")}},
         {},
         "kde-kate.desktop"},
        {"the user's hidden copy hides the system entry",
         {{"config/mimeapps.list",
           "[Default Applications]\ntext/plain=system.desktop;user.desktop\n"},
          {"data/applications/system.desktop", app("system-editor", "Hidden=true\n")},
          {"usr/applications/system.desktop", system},
          {"usr/applications/user.desktop", user}},
         {},
         "user.desktop"},
        {"IDs that leave the folder are not looked up",
         {{"config/mimeapps.list",
           "[Default Applications]\ntext/plain=../elsewhere.desktop;/abs.desktop;user.desktop\n"},
          {"data/elsewhere.desktop", system},
          {"data/applications/user.desktop", user}},
         {},
         "user.desktop"},
        {"only applications count",
         {{"config/mimeapps.list",
           "[Default Applications]\ntext/plain=link.desktop;user.desktop\n"},
          {"data/applications/link.desktop",
           "[Desktop Entry]\nType=Link\nName=L\nURL=file:///\nExec=system-editor\n"},
          {"data/applications/user.desktop", user}},
         {},
         "user.desktop"},
    };
    for (const LookupCase& c : cases) {
        // A new tree for each case keeps the files of one from reaching the next.
        const Tree tree(c.files, c.desktops);
        EXPECT_EQ(defaultFor(tree), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(MimeAppsDefault, ListsThatAreNotPlainFilesAreLeftUnread)
{
    // The cache in usr is the one readable source that names an application for the type, so
    // system.desktop is the answer if the three unusable lists ahead of it are passed over.
    const Tree tree(
        Files{{"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=system.desktop;\n"},
              {"usr/applications/system.desktop", app("system-editor")},
              {"data/applications/user.desktop", app("user-editor")}});
    // A pipe nobody writes to would block a reader forever; a link to an endless device would
    // never end.
    QDir().mkpath(tree.path("config"));
    // Nothing has been written below etc, and making a link does not create its parent folder.
    QDir().mkpath(tree.path("etc"));
    // The mode lets the owner read and write the pipe, so it cannot be passed over merely for lack
    // of permission.
    ASSERT_EQ(::mkfifo(tree.path("config/mimeapps.list").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", tree.path("etc/mimeapps.list")));
    // Here a folder bears the list's name, the third kind of thing that is not a plain file.
    QDir().mkpath(tree.path("data/applications/mimeapps.list"));
    EXPECT_EQ(defaultFor(tree), "system.desktop");
}

TEST(MimeAppsDefault, AnOversizedListIsLeftUnread)
{
    Tree tree(
        Files{{"usr/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=system.desktop;\n"},
              {"usr/applications/system.desktop", app("system-editor")},
              {"data/applications/user.desktop", app("user-editor")}});
    // The valid default stands at the very start and user.desktop is installed, so reading even
    // just the beginning of the list would give user.desktop instead of the cache's answer.
    QByteArray big = "[Default Applications]\ntext/plain=user.desktop\n";
    // Nine MiB of one comment line: the content is harmless to a parser, which leaves size as the
    // reason to refuse the list.
    big += QByteArray(9 * 1024 * 1024, '#');
    tree.write("config/mimeapps.list", big);
    EXPECT_EQ(defaultFor(tree), "system.desktop");
}

TEST(MimeAppsDefault, TheFoundEntryIsReadForItsKeys)
{
    // The list is in the user's config but the desktop file is in the system's data folder; the
    // two are found independently.
    const Tree tree(
        Files{{"config/mimeapps.list", "[Default Applications]\ninode/directory=fm.desktop\n"},
              {"usr/applications/fm.desktop", app("files --new-window %U", "Terminal=false\n")}});
    const auto found = defaultApplicationFor("inode/directory", tree.folders(), findProgram);
    ASSERT_TRUE(found);
    // The result gives the full path of the file that was chosen, while its Exec line keeps field
    // codes such as %U unexpanded for the caller.
    EXPECT_EQ(found->file, tree.path("usr/applications/fm.desktop"));
    EXPECT_EQ(found->entry.exec, "files --new-window %U");
}

TEST(MimeAppsCategory, TheFirstShownApplicationOfTheCategory)
{
    // Why zcalc wins: acalc is hidden by the user's copy, bcalc is NoDisplay, the program of mcalc
    // is not installed, and aaa lacks the category. The name 0calc sorts before zcalc, but it lies
    // in opt, which comes after usr, so the order of folders outweighs the order of names.
    const Tree tree(Files{
        {"usr/applications/acalc.desktop", app("acalc", "Categories=Utility;Calculator;\n")},
        {"usr/applications/mcalc.desktop", app("missing-calc", "Categories=Calculator;\n")},
        {"usr/applications/zcalc.desktop", app("zcalc", "Categories=Utility;Calculator;\n")},
        {"usr/applications/aaa.desktop", app("aaa", "Categories=Utility;\n")},
        // The user's copy hides acalc; a NoDisplay entry is not in the menu.
        {"data/applications/acalc.desktop", app("acalc", "Hidden=true\nCategories=Calculator;\n")},
        {"data/applications/bcalc.desktop",
         app("bcalc", "NoDisplay=true\nCategories=Calculator;\n")},
        {"opt/applications/0calc.desktop", app("0calc", "Categories=Calculator;\n")},
    });
    const auto found = firstApplicationIn("Calculator", tree.folders(), findProgram);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "zcalc.desktop");
    // With no entry in the category the result is empty; there is no fallback to some other
    // application.
    EXPECT_FALSE(firstApplicationIn("Game", tree.folders(), findProgram));
}

TEST(MimeAppsCategory, EntriesInSubfoldersHaveDashedIds)
{
    // The reverse of the kde-kate lookup above: here the ID is built from the path,
    // kde/calc.desktop becoming kde-calc.desktop.
    const Tree tree(
        Files{{"usr/applications/kde/calc.desktop", app("kcalc", "Categories=Calculator;\n")}});
    const auto found = firstApplicationIn("Calculator", tree.folders(), findProgram);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "kde-calc.desktop");
}

TEST(MimeAppsFolders, TheBaseDirectoryRules)
{
    struct Case
    {
        const char* name;
        // Variables not listed count as unset.
        std::vector<std::pair<const char*, const char*>> environment;
        // Filled by position: the user's config folder, the system config folders, the user's data
        // folder, the system data folders, the desktop names, the terminal.
        DesktopFolders expected;
    };
    // Lists are split at colons: "/x::/y" drops the empty part, and "/etc/b/" loses its final
    // slash. Relative parts are dropped one by one, so "rel:/etc/z" keeps /etc/z, while "rel"
    // alone leaves nothing and brings back the defaults. A desktop name becomes part of a file
    // name, as in xfce-mimeapps.list, so "../x" and ".." are discarded and LXQt remains as lxqt.
    const Case cases[] = {
        {"nothing set: the defaults",
         {},
         {"/home/u/.config",
          {"/etc/xdg"},
          "/home/u/.local/share",
          {"/usr/local/share", "/usr/share"},
          {},
          ""}},
        {"set folders, desktops lower-cased, the terminal as it stands",
         {{"XDG_CONFIG_HOME", "/c"},
          {"XDG_CONFIG_DIRS", "/etc/a:/etc/b/"},
          {"XDG_DATA_HOME", "/d"},
          {"XDG_DATA_DIRS", "/x::/y"},
          {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
          {"TERMINAL", "kitty --single-instance"}},
         {"/c",
          {"/etc/a", "/etc/b"},
          "/d",
          {"/x", "/y"},
          {"ubuntu", "gnome"},
          "kitty --single-instance"}},
        {"relative folders are ignored, desktop names cannot leave a folder",
         {{"XDG_CONFIG_HOME", "rel"},
          {"XDG_CONFIG_DIRS", "rel:/etc/z"},
          {"XDG_DATA_HOME", "./d"},
          {"XDG_DATA_DIRS", "rel"},
          {"XDG_CURRENT_DESKTOP", "../x:..:LXQt"}},
         {"/home/u/.config",
          {"/etc/z"},
          "/home/u/.local/share",
          {"/usr/local/share", "/usr/share"},
          {"lxqt"},
          ""}},
    };
    for (const Case& c : cases) {
        // Stands in for reading the environment; a null string means the variable is not set.
        const auto lookup = [&c](const char* name) {
            for (const auto& [key, value] : c.environment) {
                if (qstrcmp(key, name) == 0)
                    return QString::fromUtf8(value);
            }
            return QString();
        };
        // The home folder is passed in, so the expected paths do not depend on who runs the test.
        // The comparison covers the whole structure at once.
        EXPECT_EQ(desktopFoldersFrom(lookup, "/home/u"), c.expected) << c.name;
    }
}

} // namespace
