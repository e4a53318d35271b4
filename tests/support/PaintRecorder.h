#pragma once

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace kestrel::test {

// Records what one window and its controls paint, in the window's coordinates, so a test can
// tell a repaint of one control from a repaint of the whole window.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintRecorder() override { qApp->removeEventFilter(this); }

    // Lets the repaints asked for happen, and gives what was painted since the last call.
    QRegion painted()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        return std::exchange(m_painted, QRegion());
    }

    // Where a control of the window lies, in the window's coordinates.
    QRect placeOf(const QWidget* control) const
    {
        return QRect(control->mapTo(m_window, QPoint(0, 0)), control->size());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_window && object->isWidgetType()) {
            auto* w = static_cast<QWidget*>(object);
            if (w == m_window || m_window->isAncestorOf(w))
                m_painted += static_cast<QPaintEvent*>(event)->region().translated(
                    w->mapTo(m_window, QPoint(0, 0)));
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QRegion m_painted;
};

} // namespace kestrel::test
