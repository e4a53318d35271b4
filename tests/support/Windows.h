#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <type_traits>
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

// Runs answer once find gives a window, from a timer that polls for it, as a user would act
// on a modal window or an open popup; the code that opened it waits in its own loop meanwhile.
template <class Find, class Answer> void whenShown(Find find, Answer answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, find, answer] {
        if (auto* w = find()) {
            timer->stop();
            timer->deleteLater();
            answer(w);
        }
    });
    timer->start();
}

// The same for the modal window of kind T, once it is the active window: a user answers a
// window that is in front and has the keyboard, and its focus arrives only with the activation,
// a moment after the window is shown.
template <class T = QWidget> void whenModal(std::function<void(std::type_identity_t<T>*)> answer)
{
    whenShown(
        [] {
            auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
            return modal && modal->isActiveWindow() ? modal : nullptr;
        },
        std::move(answer));
}

} // namespace kestrel::test
