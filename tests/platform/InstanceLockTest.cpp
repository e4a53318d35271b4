/*
 * Checks where the lock that marks a running copy is placed, and what happens when a second copy
 * asks for it. The first test drives chooseLockPlace() with a table of made-up paths, so it
 * touches no disk and needs no special rights. The fixture tests then use InstanceLock on real
 * folders inside a temporary one. Both follow the same rule: a lock is put only in a folder that
 * belongs to the user and is closed to others, and a place that breaks the rule is reported as a
 * problem, not as a running copy.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;

namespace {

// These ids are only passed in and compared, so the table gives the same results whichever user
// runs the tests.
constexpr uid_t kMe = 1000;
constexpr uid_t kOther = 1001;

// The values are positional: the path exists, is a folder, is a plain file, then the owner and the
// mode. A PathInfo without values, as the probe below returns for an unknown path, counts as not
// there.
PathInfo folder(uid_t owner, mode_t mode)
{
    return {true, true, false, owner, mode};
}
PathInfo file(uid_t owner)
{
    return {true, false, true, owner, 0644};
}
// A link exists but is neither a folder nor a plain file, so it is turned down by its kind,
// whatever it points to.
const PathInfo kLink{true, false, false, kOther, 0777};

TEST(InstanceLockPlace, APlaceOfOurOwnOrWhatIsWrong)
{
    struct Case
    {
        const char* name;
        const char* runtimeDir;
        std::map<QString, PathInfo> paths; // what the probe finds
        bool canMake;                      // whether a missing folder can be made
        const char* file;
        // Just one of the two results is filled: a chosen file comes with an empty problem, and a
        // problem comes with an empty file.
        const char* problem;
    };
    const PathInfo made = folder(kMe, 0700);
    // A runtime folder that is missing, another user's or open to others is passed over without a
    // word, and the private folder in the temporary one is tried next. There the first fault is
    // final. The kind is checked before the owner and the owner before the mode: another user's
    // file is "not a folder", and another user's folder with mode 0777 "belongs to another user".
    // Once a folder is accepted, something wrong in the lock file's place is a problem too, with
    // no move to the other folder.
    const Case cases[] = {
        {"the session's runtime folder",
         "/run/user/1000",
         {{"/run/user/1000", folder(kMe, 0700)}},
         false,
         "/run/user/1000/kestrel-1000.lock",
         ""},
        {"an old lock of ours there",
         "/run/user/1000",
         {{"/run/user/1000", folder(kMe, 0700)}, {"/run/user/1000/kestrel-1000.lock", file(kMe)}},
         false,
         "/run/user/1000/kestrel-1000.lock",
         ""},
        {"no runtime folder: a private folder is made",
         "",
         {},
         true,
         "/tmp/kestrel-1000/kestrel.lock",
         ""},
        {"our private folder from before",
         "",
         {{"/tmp/kestrel-1000", folder(kMe, 0700)}},
         false,
         "/tmp/kestrel-1000/kestrel.lock",
         ""},
        {"a runtime folder that is missing",
         "/run/user/1000",
         {},
         true,
         "/tmp/kestrel-1000/kestrel.lock",
         ""},
        {"a runtime folder of another user",
         "/run/user/1001",
         {{"/run/user/1001", folder(kOther, 0700)}},
         true,
         "/tmp/kestrel-1000/kestrel.lock",
         ""},
        {"a runtime folder open to others",
         "/run/user/1000",
         {{"/run/user/1000", folder(kMe, 0755)}},
         true,
         "/tmp/kestrel-1000/kestrel.lock",
         ""},
        {"another user's folder in our place",
         "",
         {{"/tmp/kestrel-1000", folder(kOther, 0700)}},
         true,
         "",
         "The folder /tmp/kestrel-1000 belongs to another user."},
        {"another user's open folder in our place",
         "",
         {{"/tmp/kestrel-1000", folder(kOther, 0777)}},
         true,
         "",
         "The folder /tmp/kestrel-1000 belongs to another user."},
        {"a folder of ours open to others",
         "",
         {{"/tmp/kestrel-1000", folder(kMe, 0777)}},
         true,
         "",
         "The folder /tmp/kestrel-1000 is open to other users (mode 0777)."},
        {"a folder of ours others can enter",
         "",
         {{"/tmp/kestrel-1000", folder(kMe, 0710)}},
         true,
         "",
         "The folder /tmp/kestrel-1000 is open to other users (mode 0710)."},
        {"a file in our place",
         "",
         {{"/tmp/kestrel-1000", file(kOther)}},
         true,
         "",
         "/tmp/kestrel-1000 is not a folder."},
        {"a link in our place",
         "",
         {{"/tmp/kestrel-1000", kLink}},
         true,
         "",
         "/tmp/kestrel-1000 is not a folder."},
        {"a folder that cannot be made",
         "",
         {},
         false,
         "",
         "The folder /tmp/kestrel-1000 cannot be made."},
        {"a folder where the lock file belongs",
         "",
         {{"/tmp/kestrel-1000", made}, {"/tmp/kestrel-1000/kestrel.lock", folder(kMe, 0700)}},
         true,
         "",
         "/tmp/kestrel-1000/kestrel.lock is not a lock file of this user."},
        {"another user's lock file",
         "/run/user/1000",
         {{"/run/user/1000", made}, {"/run/user/1000/kestrel-1000.lock", file(kOther)}},
         true,
         "",
         "/run/user/1000/kestrel-1000.lock is not a lock file of this user."},
    };
    for (const Case& c : cases) {
        // The probe and the maker share this copy, which the maker changes while the table stays
        // constant.
        std::map<QString, PathInfo> paths = c.paths;
        const LockPlace place = chooseLockPlace(
            QString::fromUtf8(c.runtimeDir), "/tmp", kMe,
            [&](const QString& p) { return paths.count(p) ? paths[p] : PathInfo{}; },
            [&](const QString& f) {
                // A folder that was made is entered with the right owner and mode 0700, so that a
                // probe after the making finds it. With canMake false nothing is entered and the
                // maker reports failure.
                if (c.canMake)
                    paths[f] = made;
                return c.canMake;
            });
        EXPECT_EQ(place.file, QString::fromUtf8(c.file)) << c.name;
        EXPECT_EQ(place.problem, QString::fromUtf8(c.problem)) << c.name;
    }
}

class InstanceLockTest : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    // The path where take() is expected to make its private folder. It is built from temp and so
    // must stay declared after it.
    QString place = temp.filePath(QStringLiteral("kestrel-%1").arg(::getuid()));
};

TEST_F(InstanceLockTest, ASecondCopyFindsTheFirstOnesLockInAPrivateFolder)
{
    // Held by pointer so that the first lock can be released in the middle of the test while the
    // second object lives on.
    auto first = std::make_unique<InstanceLock>();
    EXPECT_EQ(first->take(QString(), temp.path()), InstanceLock::Result::Taken);
    struct stat st;
    // lstat() looks at the entry itself, so a link to a folder would not pass as a folder here.
    ASSERT_EQ(::lstat(QFile::encodeName(place).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the special bits along with the permissions, so a set sticky bit would fail
    // the comparison as well.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_TRUE(QFile::exists(place + "/kestrel.lock"));

    InstanceLock second;
    // Both locks live in one process, so the lock must also hold between two objects of the same
    // process. Being held by another copy is an ordinary result and leaves the problem text empty.
    EXPECT_EQ(second.take(QString(), temp.path()), InstanceLock::Result::HeldByAnother);
    EXPECT_EQ(second.problem(), QString());
    first.reset();
    EXPECT_EQ(second.take(QString(), temp.path()), InstanceLock::Result::Taken)
        << "the lock goes with its copy";
}

TEST_F(InstanceLockTest, AFolderWhereTheLockFileUsedToBeIsNoRunningCopy)
{
    // Another user's folder named as the lock file once was, beside the private folder.
    const QString old = temp.filePath(QStringLiteral("kestrel-%1.lock").arg(::getuid()));
    ASSERT_TRUE(QDir().mkpath(old));
    // Only root can give a folder away. For other users it stays their own, and the test still
    // shows that a folder with the old name does not stand in the way.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(old).constData(), 65534, 65534), 0);
    }
    // The first round has to make the private folder, and the second finds it already there. The
    // lock is released at the end of each round, so the second is not refused by the first.
    for (int start = 0; start < 2; ++start) {
        InstanceLock lock;
        EXPECT_EQ(lock.take(QString(), temp.path()), InstanceLock::Result::Taken) << start;
    }
}

TEST_F(InstanceLockTest, AnotherUsersThingInOurPlaceIsNoRunningCopy)
{
    const struct
    {
        const char* what;
        // Puts the wrong thing in the lock folder's place, just before take() is called.
        std::function<void()> make;
        bool needsRoot;
        const char* problem;
    } cases[] = {
        {"another user's folder",
         [&] {
             // mkpath() makes the folder under the process's file mode mask, so the mode is set
             // explicitly afterwards. With mode 0700 the owner is the only thing wrong with it.
             QDir().mkpath(place);
             ::chmod(QFile::encodeName(place).constData(), 0700);
             (void)!::chown(QFile::encodeName(place).constData(), 65534, 65534);
         },
         true, "belongs to another user."},
        {"a folder open to everybody",
         [&] {
             QDir().mkpath(place);
             ::chmod(QFile::encodeName(place).constData(), 0777);
         },
         false, "is open to other users (mode 0777)."},
        {"a file", [&] { QFile(place).open(QIODevice::WriteOnly); }, false, "is not a folder."},
        {"a link to a folder of ours",
         [&] {
             // The target is our own and has mode 0700, so it would do as a lock folder. The
             // refusal can only come from the link.
             QDir().mkpath(temp.filePath("mine"));
             ::chmod(QFile::encodeName(temp.filePath("mine")).constData(), 0700);
             QFile::link(temp.filePath("mine"), place);
         },
         false, "is not a folder."},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // Clears what the previous case left. remove() takes away a file or a link, and the
        // recursive removal a folder. The link has to go first, so that the recursive removal does
        // not work through it.
        QFile::remove(place);
        QDir(place).removeRecursively();
        c.make();
        InstanceLock lock;
        EXPECT_EQ(lock.take(QString(), temp.path()), InstanceLock::Result::NotChecked) << c.what;
        // The text opens in one of two ways: with the path itself when it is not a folder, or with
        // "The folder" and the path when the owner or the mode is wrong.
        EXPECT_TRUE(lock.problem().startsWith(QDir::toNativeSeparators(place)) ||
                    lock.problem().startsWith("The folder " + QDir::toNativeSeparators(place)))
            << c.what << ": " << lock.problem().toStdString();
        EXPECT_TRUE(lock.problem().endsWith(c.problem))
            << c.what << ": " << lock.problem().toStdString();
        // For the link this path leads into its target, so the check also shows that nothing was
        // written through the link.
        EXPECT_FALSE(QFile::exists(place + "/kestrel.lock")) << c.what << ": nothing put there";
    }
}

TEST_F(InstanceLockTest, TheRuntimeFolderHoldsTheLockWhenItIsOurs)
{
    const QString runtime = temp.filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The mode is set outright because a runtime folder open to others would be passed over.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    InstanceLock lock;
    EXPECT_EQ(lock.take(runtime, temp.path()), InstanceLock::Result::Taken);
    // In the runtime folder the file name carries the user id. In the private folder the folder's
    // name does, and the file is plain kestrel.lock.
    EXPECT_TRUE(QFile::exists(runtime + QStringLiteral("/kestrel-%1.lock").arg(::getuid())));
    EXPECT_FALSE(QFile::exists(place)) << "no folder is made in the temporary folder";
}

} // namespace
