#pragma once

#include <QString>
#include <variant>

namespace kestrel {

class Platform;

// The settings file "Kestrel.ini" in the profile directory, read and written one key at a
// time. Nothing is cached: every read looks at the file as it is now.
class Settings
{
public:
    // A number selects the settings file; a text names another profile file, in the profile
    // directory unless it is an absolute path.
    using Profile = std::variant<int, QString>;

    static constexpr int kWriteAttempts = 5;
    static constexpr int kMaxValueLength = 249;

    explicit Settings(Platform& platform) : m_platform(platform) {}

    QString filePath(const Profile& profile = 1) const;

    // The stored value, blanks around it dropped and cut to 249 characters, or the default
    // when the file, the section or the key does not exist. Never fails.
    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue,
                        const Profile& profile = 1) const;

    // Stores the value under the key, replacing the file atomically. A failing write is tried
    // again after a yield, a bounded number of times; then the user is told which file could
    // not be written and why. Returns whether the value was stored.
    bool WriteSetting(const QString& section, const QString& key, const QString& value,
                      const Profile& profile = 1);

private:
    Platform& m_platform;
};

} // namespace kestrel
