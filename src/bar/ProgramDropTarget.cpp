/*
 * Handles the drag events of the program buttons in an event filter. watch ties each button to its
 * slot. A drag is judged when it enters a button, the moves reuse that verdict, and the drop
 * examines its own data again before the work is scheduled. Drag enter, move and drop events of a
 * watched button stop here; other events go on to the base class.
 */
#include "bar/ProgramDropTarget.h"

#include "bar/util1.h"
#include "foundation/App.h"
#include "programs/ProgramDrop.h"
#include "programs/ProgramIcons.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace kestrel {

namespace {

// Copy or link, never move: a file manager deletes what it moved.
bool takeWithoutMoving(QDropEvent* event)
{
    // Copy wins when both are offered. When only a move is offered, the event is left untouched
    // and the caller ignores it.
    const Qt::DropActions possible = event->possibleActions();
    if (possible & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (possible & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

} // namespace

ProgramDropTarget::ProgramDropTarget(App& app, Form1& bar) : QObject(&bar), m_app(app), m_bar(bar)
{}

void ProgramDropTarget::watch(QWidget* button, int slot)
{
    m_slots.insert(button, slot);
    button->setAcceptDrops(true);
    button->installEventFilter(this);
}

bool ProgramDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = m_slots.constFind(watched);
    if (it == m_slots.constEnd())
        return QObject::eventFilter(watched, event);
    const int slot = it.value();
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const QMimeData* data = drag->mimeData();
        // Stored because move events follow in numbers and need not look at the files again. One
        // flag serves all buttons, as each enter event sets it anew.
        m_acceptable = data && data->hasUrls() && !droppedProgramFile(data->urls()).isEmpty();
        if (!m_acceptable || !takeWithoutMoving(drag))
            drag->ignore();
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!m_acceptable || !takeWithoutMoving(drag))
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        const QString path = data && data->hasUrls() ? droppedProgramFile(data->urls()) : QString();
        if (path.isEmpty() || !takeWithoutMoving(drop)) {
            drop->ignore();
            return true;
        }
        // The zero timer fires from the event loop, after this handler has returned. The path is
        // captured by value because the drop's data may be gone by then, and passing this as
        // context cancels the call if the bar is destroyed first.
        QTimer::singleShot(0, this, [this, slot, path] {
            if (defineProgramFromFile(m_app, &m_bar, slot, path))
                LoadProgramIcons(m_app, m_bar);
        });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace kestrel
