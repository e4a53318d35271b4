#pragma once

#include <QByteArray>

namespace kestrel {

// Whether an X server answers at display (a DISPLAY value). Asked before Qt connects, because Qt
// ends the program with an abort when it cannot.
bool x11DisplayReachable(const QByteArray& display);

} // namespace kestrel
