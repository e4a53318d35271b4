#pragma once

#include <QImage>
#include <QString>
#include <functional>

class QWidget;

namespace kestrel::forms {

// An XPM picture from a file or resource, read by Qt's own XPM reader straight from its lines:
// reading it as an image file would first make Qt look through every image plugin installed,
// which costs a start more than all the pictures of a window. A null image when the file is
// missing or no XPM.
QImage readXpm(const QString& path);

// The quoted strings of XPM text (C source: the strings in order, comments and everything
// outside the quotes left out, the escapes \" and \\ undone).
QList<QByteArray> xpmStrings(const QByteArray& text);

// Runs job from the event loop once the window has painted itself for the first time, or
// after a second should that never happen (a window that is not shown), so that what its
// first picture does not need never holds that picture back. The job is dropped when the
// window goes first.
void afterFirstPaint(QWidget& window, std::function<void()> job);

} // namespace kestrel::forms
