#pragma once

#include "foundation/IniFile.h"
#include "foundation/SettingsFile.h"

#include <QString>
#include <map>
#include <utility>
#include <variant>
#include <vector>

namespace kestrel {

class FileService;
class MessageService;

// The settings file "Kestrel.ini" in the profile directory, read and written one key at a
// time. The file is read again whenever it changed since the last read (its size, time of
// change or inode differ), so a file edited by hand between two reads is seen. Only a
// regular file of at most settingsfile::kMaxSize bytes is read or replaced; any other thing
// in its place gives the defaults, the user is told once, and it is left as it is.
class Settings
{
public:
    // A number selects the settings file; a text names another profile file, in the profile
    // directory unless it is an absolute path.
    using Profile = std::variant<int, QString>;

    static constexpr int kWriteAttempts = 5;
    static constexpr int kMaxValueLength = 249;

    // The files give the profile directory; the messages tell the user what was not read or
    // saved, and yield before each write.
    Settings(FileService& files, MessageService& messages) : m_files(files), m_messages(messages) {}

    QString filePath(const Profile& profile = 1) const;

    // The stored value, blanks around it dropped and cut to 249 characters, or the default
    // when the file, the section or the key does not exist. Never fails.
    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue,
                        const Profile& profile = 1) const;

    // Stores the value under the key, replacing the file atomically. A value that holds a
    // line end or a NUL is refused. A failing write is tried again after a yield, a bounded
    // number of times. Either way the user is told which key was not saved and why. Returns
    // whether the value was stored.
    bool WriteSetting(const QString& section, const QString& key, const QString& value,
                      const Profile& profile = 1);

    // Keys and their values, in the order they are written.
    using Values = std::vector<std::pair<QString, QString>>;

    // Stores several keys of one section in one replacement of the file: all of them, or
    // none when the write fails. A failure is told once, in one message that names every key
    // not saved and says why. Returns whether the values were stored.
    bool WriteSettings(const QString& section, const Values& values, const Profile& profile = 1);

    // Removes the temporary files that writes cut short by a kill left beside the file.
    void removeStaleTemporaryFiles(const Profile& profile = 1) const;

    // Stands a device between the writer and the file; tests give one that fails.
    void setWriteFilter(settingsfile::DeviceFilter filter) { m_writeFilter = std::move(filter); }

private:
    struct Cached
    {
        settingsfile::Stamp stamp;
        // Whether the file had been left alone for a moment when it was read; a file changed
        // within the same tick of the file clock could change again unseen.
        bool settled = false;
        bool readable = false;
        ini::Document document;
        // The refusal the user was last told about, so that it is said once.
        QString told;
    };

    const ini::Document* document(const QString& path) const;
    void tellRefused(const QString& path, const settingsfile::ReadResult& result,
                     Cached& cached) const;
    FileResult writeOnce(const QString& path, const QString& section, const Values& values) const;

    FileService& m_files;
    MessageService& m_messages;
    mutable std::map<QString, Cached> m_cache;
    settingsfile::DeviceFilter m_writeFilter;
};

} // namespace kestrel
