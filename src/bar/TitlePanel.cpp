#include "bar/TitlePanel.h"

#include <algorithm>
#include <vector>

namespace kestrel {

WindowHandle topLevelWindow(const std::function<WindowHandle(WindowHandle)>& parentOf,
                            WindowHandle window)
{
    // Any X client can name any window as its owner, so a chain of owners may run in a
    // circle; it ends at the first window seen twice.
    std::vector<WindowHandle> seen{window};
    for (;;) {
        const WindowHandle parent = parentOf(window);
        if (!parent || std::find(seen.begin(), seen.end(), parent) != seen.end())
            return window;
        seen.push_back(parent);
        window = parent;
    }
}

QString titlePanelCaption(const QString& windowText)
{
    // Characters are counted as code points, so a cut never splits one in two.
    qsizetype end = 0;
    for (int n = 0; n < kTitleLength && end < windowText.size(); ++n) {
        const bool pair = windowText.at(end).isHighSurrogate() && end + 1 < windowText.size() &&
                          windowText.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    if (end == 0)
        return QStringLiteral("Kestrel");
    const qsizetype zero = windowText.indexOf(QChar(0));
    return windowText.left(zero >= 0 && zero < end ? zero : end);
}

} // namespace kestrel
