#pragma once

#include <QString>
#include <functional>

namespace kestrel {

// The full path of a maintenance tool called name: programDirectory (the program's own data
// folder) first, then the search path, through find. Empty when neither holds a plain file of
// that name that may be run.
QString findTool(const QString& programDirectory,
                 const std::function<QString(const QString&)>& find, const QString& name);

} // namespace kestrel
