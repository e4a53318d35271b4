/*
 * Reads settings through a cache of parsed files, one per path, and writes them by changing the
 * file's bytes and replacing it whole. A read goes from the profile to a path, to the cached
 * document, to the value or its default. A write bypasses the cache, reads the file afresh for
 * each attempt, and on success drops the cached entry so that the next read sees the new values.
 * Refusals and failures reach the user through the message service.
 */
#include "foundation/Settings.h"

#include "foundation/Shared.h"
#include "platform/FileService.h"
#include "platform/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace kestrel {

namespace {

// How long a file must have been left alone before a read of it is trusted to stay true while
// its stamp stays the same: longer than the coarsest clock of file times (2 s on FAT).
constexpr qint64 kSettleNs = 3'000'000'000;

// Cuts a text to at most n characters without splitting a character in two.
QString leftCharacters(const QString& s, int n)
{
    // Counts a surrogate pair as one character but two units: with n = 2, a letter followed by a
    // pair gives 3 units, so the cut never falls inside the pair.
    int units = 0;
    for (int count = 0; units < s.size() && count < n; ++count)
        units += (s.at(units).isHighSurrogate() && units + 1 < s.size()) ? 2 : 1;
    return s.left(units);
}

// "The setting A", "The settings A, B and C": the keys a message is about.
QString keyList(const QStringList& keys)
{
    if (keys.size() == 1)
        return QStringLiteral("The setting ") + keys.front();
    return QStringLiteral("The settings %1 and %2")
        .arg(keys.mid(0, keys.size() - 1).join(QStringLiteral(", ")), keys.back());
}

QString maxSizeText()
{
    return QStringLiteral("%1 MB").arg(settingsfile::kMaxSize / (1024 * 1024));
}

} // namespace

// The number in a profile is not looked at: whichever it is, the path is that of the main settings
// file.
QString Settings::filePath(const Profile& profile) const
{
    const QString dir = m_files.profileDirectory();
    if (const auto* name = std::get_if<QString>(&profile))
        return QDir::isAbsolutePath(*name) ? *name : QDir(dir).filePath(*name);
    return QDir(dir).filePath(kAppTitle + QStringLiteral(".ini"));
}

// Gives null when the file could not be read, whatever the reason. The pointer leads into the
// cache: a successful write to the same path ends its life, and a later call may replace what it
// points to, so use it at once and do not keep it.
const ini::Document* Settings::document(const QString& path) const
{
    using namespace settingsfile;
    Cached& cached = m_cache[path];
    if (cached.settled && stampOf(path) == cached.stamp)
        return cached.readable ? &cached.document : nullptr;

    ReadResult result = readFile(path);
    cached.stamp = result.stamp;
    // A file changed 1 s before the read is not settled and is read again at the next call; one
    // changed 10 s before is reused for as long as its stamp stays the same.
    cached.settled = result.stamp.modifiedNs < nowNs() - kSettleNs;
    cached.readable = result.status == ReadStatus::Read;
    cached.document = cached.readable ? ini::Document(std::move(result.content)) : ini::Document();
    tellRefused(path, result, cached);
    return cached.readable ? &cached.document : nullptr;
}

void Settings::tellRefused(const QString& path, const settingsfile::ReadResult& result,
                           Cached& cached) const
{
    using settingsfile::ReadStatus;
    QString problem;
    if (result.status == ReadStatus::TooLarge)
        problem = QStringLiteral("is %1 bytes long, more than a settings file can be (%2)")
                      .arg(result.stamp.size)
                      .arg(maxSizeText());
    else if (result.status == ReadStatus::NotRegular)
        problem = QStringLiteral("is not a regular file");
    // The stamp is part of the remembered text, so a refused file that changes but is still
    // refused is told anew. Any other outcome, a missing file included, clears it, and a later
    // refusal is told again.
    const QString told = problem.isEmpty() ? QString()
                                           : problem + QStringLiteral("|%1|%2|%3")
                                                           .arg(result.stamp.inode)
                                                           .arg(result.stamp.size)
                                                           .arg(result.stamp.modifiedNs);
    if (told == cached.told)
        return;
    // Remembered before the box is shown, so that a read made while it is open does not bring up a
    // second one.
    cached.told = told;
    if (problem.isEmpty())
        return;
    m_messages.messageBox(nullptr,
                          QStringLiteral("The settings file %1 %2.\n\nKestrel uses its default "
                                         "settings and leaves the file as it is; settings "
                                         "changed now cannot be saved in it.")
                              .arg(QDir::toNativeSeparators(path), problem),
                          kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
}

QString Settings::ReadSetting(const QString& section, const QString& key,
                              const QString& defaultValue, const Profile& profile) const
{
    QString value = defaultValue;
    if (const ini::Document* stored = document(filePath(profile))) {
        if (auto v = stored->value(section, key))
            value = *v;
    }
    // The cut applies to the default as well. A key stored with an empty value gives the empty
    // text, not the default.
    return leftCharacters(value, kMaxValueLength);
}

FileResult Settings::writeOnce(const QString& path, const QString& section,
                               const Values& values) const
{
    using namespace settingsfile;
    // Written through its links: a link stays a link, and a dangling one gets its file.
    const FinalTarget resolved = finalTarget(path);
    if (resolved.path.isEmpty())
        return {resolved.problem};
    const QString& target = resolved.path;
    ReadResult existing = readFile(target);
    switch (existing.status) {
    case ReadStatus::Read:
        break;
    case ReadStatus::Missing:
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return {QStringLiteral("The folder %1 cannot be made.")
                        .arg(QDir::toNativeSeparators(QFileInfo(target).absolutePath()))};
        break;
    // Never replace a file whose contents could not be read: that would lose them.
    case ReadStatus::NotRegular:
        return {QStringLiteral("it is not a regular file")};
    case ReadStatus::TooLarge:
        return {QStringLiteral("it is larger than a settings file can be (%1)").arg(maxSizeText())};
    case ReadStatus::Failed:
        return {existing.problem};
    }
    QByteArray updated = std::move(existing.content);
    // Each change moves the bytes behind it, so the content is split into lines anew for the next
    // key. If a key comes twice in the values, the later one overwrites the earlier. The file
    // itself is not touched until all the changes are made in memory.
    for (const auto& [key, value] : values)
        updated = ini::Document(std::move(updated)).withValue(section, key, value);
    return replaceFile(target, updated, existing.stamp, m_writeFilter);
}

bool Settings::WriteSetting(const QString& section, const QString& key, const QString& value,
                            const Profile& profile)
{
    return WriteSettings(section, {{key, value}}, profile);
}

bool Settings::WriteSettings(const QString& section, const Values& values, const Profile& profile)
{
    QStringList keys, unfit;
    for (const auto& [key, value] : values) {
        keys << key;
        if (!ini::canHold(value))
            unfit << key;
    }
    // One unfit value refuses the whole group before anything is written. With keys A and B where
    // only B is unfit, the message says that A and B were not saved and names B as the reason.
    if (!unfit.isEmpty()) {
        const QString which =
            keys.size() == 1
                ? QStringLiteral("its value holds")
                : QStringLiteral("the value of %1 holds").arg(unfit.join(QStringLiteral(", ")));
        m_messages.messageBox(
            nullptr,
            QStringLiteral("%1 %2 not saved: %3 a line break or a NUL "
                           "character, which a line of the settings file "
                           "cannot hold.")
                .arg(keyList(keys),
                     keys.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"), which),
            kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return false;
    }
    const QString path = filePath(profile);
    FileResult written;
    for (int attempt = 1; attempt <= kWriteAttempts; ++attempt) {
        m_messages.yield();
        written = writeOnce(path, section, values);
        if (written.ok()) {
            // Erased under the path before its links are followed, the same key that reads use.
            m_cache.erase(path);
            return true;
        }
        // The waits are 20, 40, 60 and 80 ms, so five failing attempts sleep 200 ms in all on the
        // calling thread. The last attempt has no wait after it, and its problem is the one
        // reported.
        if (attempt < kWriteAttempts)
            QThread::msleep(20 * attempt);
    }
    m_messages.messageBox(nullptr,
                          QStringLiteral("%1 could not be saved.\n\n"
                                         "The file %2 cannot be written: %3")
                              .arg(keyList(keys), QDir::toNativeSeparators(path), written.problem),
                          kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}

void Settings::removeStaleTemporaryFiles(const Profile& profile) const
{
    // The namespace is needed here: without it the name would find this method, and since a path
    // converts to a Profile, it would call itself.
    settingsfile::removeStaleTemporaryFiles(filePath(profile));
}

} // namespace kestrel
