#pragma once

#include "platform/PlatformTypes.h"

#include <QString>
#include <functional>

namespace kestrel {

// The title panel's timer: the title is refreshed twice a second, and a help text stays up
// for three seconds after the last mouse movement.
inline constexpr int kTitleRefreshMs = 500;
inline constexpr int kHelpTextMs = 3000;

// At most this many characters of a window title are shown (the old 40-character buffer
// with its terminating zero).
inline constexpr int kTitleLength = 39;

// The top-level window of window: its owners (parentOf, 0 for none) are followed until one
// has none.
WindowHandle topLevelWindow(const std::function<WindowHandle(WindowHandle)>& parentOf,
                            WindowHandle window);

// The panel's caption for a window title: its first 39 characters up to any zero
// character, or "Kestrel" for a window without a title (the bar's caption is empty).
QString titlePanelCaption(const QString& windowText);

} // namespace kestrel
