#include "foundation/Settings.h"

#include "foundation/IniFile.h"
#include "foundation/Shared.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

namespace kestrel {

namespace {

// Cuts a text to at most n characters without splitting a character in two.
QString leftCharacters(const QString& s, int n)
{
    int units = 0;
    for (int count = 0; units < s.size() && count < n; ++count)
        units += (s.at(units).isHighSurrogate() && units + 1 < s.size()) ? 2 : 1;
    return s.left(units);
}

bool writeOnce(const QString& path, const QString& section, const QString& key,
               const QString& value, QString* error)
{
    QByteArray content;
    QFile existing(path);
    if (existing.exists()) {
        // Never replace a file whose contents could not be read: that would lose them.
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = existing.errorString();
            return false;
        }
        content = existing.readAll();
        if (existing.error() != QFileDevice::NoError) {
            *error = existing.errorString();
            return false;
        }
        existing.close();
    } else if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error =
            QStringLiteral("The folder %1 cannot be made.").arg(QFileInfo(path).absolutePath());
        return false;
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    const QByteArray updated = ini::writeValue(content, section, key, value);
    if (out.write(updated) != updated.size() || !out.commit()) {
        *error = out.errorString();
        out.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

QString Settings::filePath(const Profile& profile) const
{
    const QString dir = m_platform.profileDirectory();
    if (const auto* name = std::get_if<QString>(&profile))
        return QDir::isAbsolutePath(*name) ? *name : QDir(dir).filePath(*name);
    return QDir(dir).filePath(kAppTitle + QStringLiteral(".ini"));
}

QString Settings::ReadSetting(const QString& section, const QString& key,
                              const QString& defaultValue, const Profile& profile) const
{
    QString value = defaultValue;
    QFile file(filePath(profile));
    if (file.open(QIODevice::ReadOnly)) {
        if (auto stored = ini::readValue(file.readAll(), section, key))
            value = *stored;
    }
    return leftCharacters(value, kMaxValueLength);
}

bool Settings::WriteSetting(const QString& section, const QString& key, const QString& value,
                            const Profile& profile)
{
    const QString path = filePath(profile);
    QString error;
    for (int attempt = 1; attempt <= kWriteAttempts; ++attempt) {
        m_platform.yield();
        if (writeOnce(path, section, key, value, &error))
            return true;
        if (attempt < kWriteAttempts)
            QThread::msleep(20 * attempt);
    }
    m_platform.messageBox(nullptr,
                          QStringLiteral("The setting %1 could not be saved.\n\n"
                                         "The file %2 cannot be written: %3")
                              .arg(key, QDir::toNativeSeparators(path), error),
                          kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
}

} // namespace kestrel
