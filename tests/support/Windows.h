#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace kestrel::test {

// Destroys every window a test left behind, so the next test starts on an empty desktop.
inline void destroyAllWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows.emplace_back(w);
    for (auto& w : windows)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kestrel::test
