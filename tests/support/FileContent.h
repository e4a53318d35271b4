#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace kestrel::test {

// The bytes of a file as they are on disk now; empty when it cannot be read.
inline QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kestrel::test
