#pragma once

#include <QString>
#include <QStringList>

namespace kestrel {

// Starts a program detached from this one (it outlives it and is never waited for), with its
// arguments as they are, never through a shell, its standard input from /dev/null and the
// working directory given (empty: this program's). A program without "/" is looked for on
// the search path. The texts are turned back into the bytes they hold (platform/RawBytes.h),
// so file names and arguments that are not UTF-8 reach the program unchanged, which
// QProcess, encoding them as UTF-8, cannot do. On failure returns false and says why.
bool startDetachedProcess(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory, QString* error);

} // namespace kestrel
