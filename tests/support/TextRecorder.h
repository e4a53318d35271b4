#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace kestrel::test {

// A text as a window painted it: the widget that drew it, the text and its font, where its ink
// lies and what of the window the painter let it reach, both in the window's pixels.
struct DrawnText
{
    QPointer<QWidget> widget;
    QString text;
    QFont font;
    // The ink of the text: its glyphs without the blanks around them.
    QRectF ink;
    // Where the painter was allowed to draw: the widget's visible part, narrowed by the
    // painter's own clip.
    QRegion visible;
};

// Paints a window and its controls as they would be painted on the screen and keeps every text
// they draw instead of pixels.
std::vector<DrawnText> recordTexts(QWidget* window);

} // namespace kestrel::test
