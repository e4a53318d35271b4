#include "TextRecorder.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <climits>

namespace kestrel::test {

namespace {

// The ink of text drawn with its baseline starting at origin: blanks have none.
QRectF inkOf(const QString& text, const QFont& font, QPaintDevice* device, QPointF origin)
{
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    qsizetype last = text.size();
    while (last > first && text.at(last - 1).isSpace())
        --last;
    if (first == last)
        return {};
    const QFontMetricsF fm(font, device);
    const QRectF ink = fm.tightBoundingRect(text.mid(first, last - first));
    return ink.translated(origin.x() + fm.horizontalAdvance(text.left(first)), origin.y());
}

// Draws nothing; every text item is kept with what the painter knows about it.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine(QWidget* window, std::vector<DrawnText>& texts)
        : QPaintEngine(QPaintEngine::AllFeatures), m_window(window), m_texts(texts)
    {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        QPainter* painter = this->painter();
        // A widget paints through a painter on itself, redirected here: its own coordinates
        // are the painter's, and the system clip is in the window's.
        auto* widget = dynamic_cast<QWidget*>(painter->device());
        if (!widget)
            return;
        const QPoint offset = widget == m_window ? QPoint() : widget->mapTo(m_window, QPoint());
        const QTransform toWindow =
            painter->combinedTransform() * QTransform::fromTranslate(offset.x(), offset.y());
        const QTransform toDevice = painter->combinedTransform();
        QRegion visible = systemClip();
        if (painter->hasClipping())
            visible &= toWindow.map(painter->clipRegion());
        const QRectF ink = inkOf(item.text(), item.font(), widget, toDevice.map(p));
        m_texts.push_back({widget, item.text(), item.font(), ink.translated(offset), visible});
    }

private:
    QWidget* m_window;
    std::vector<DrawnText>& m_texts;
};

// A device of the window's size and resolution that paints through the recording engine.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(QWidget* window, std::vector<DrawnText>& texts)
        : m_window(window), m_engine(window, texts)
    {}
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_window->width();
        case PdmHeight:
            return m_window->height();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        // Resolution and physical size: the window's own, so that fonts measure the same.
        case PdmDpiX:
            return m_window->logicalDpiX();
        case PdmDpiY:
            return m_window->logicalDpiY();
        case PdmPhysicalDpiX:
            return m_window->physicalDpiX();
        case PdmPhysicalDpiY:
            return m_window->physicalDpiY();
        case PdmWidthMM:
            return m_window->widthMM();
        case PdmHeightMM:
            return m_window->heightMM();
        }
        return 0;
    }

private:
    QWidget* m_window;
    mutable RecordingEngine m_engine;
};

} // namespace

std::vector<DrawnText> recordTexts(QWidget* window)
{
    std::vector<DrawnText> texts;
    RecordingDevice device(window, texts);
    window->render(&device);
    return texts;
}

} // namespace kestrel::test
