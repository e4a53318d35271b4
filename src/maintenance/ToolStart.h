#pragma once

#include <QString>

namespace kestrel {

class Platform;

// The full path of a maintenance tool called name: the program directory first, then the
// search path. Empty when neither holds a plain file of that name that may be run.
QString findTool(Platform& platform, const QString& name);

} // namespace kestrel
