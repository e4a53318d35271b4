/*
 * Reads XPM pictures from files at run time and puts off a job until a window has been painted.
 * readXpm takes the quoted strings out of the C source with xpmStrings, checks their count against
 * the header and hands them to QImage; a failed check gives a null image. afterFirstPaint leaves
 * its job with a helper object owned by the window, so a window destroyed first takes the job with
 * it.
 */
#include "platform/forms/Pictures.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>
#include <vector>

namespace kestrel::forms {

QList<QByteArray> xpmStrings(const QByteArray& text)
{
    QList<QByteArray> strings;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const qsizetype end = text.indexOf("*/", i + 2);
            if (end < 0)
                break;
            i = end + 1;
        } else if (c == '"') {
            QByteArray s;
            for (++i; i < n && text[i] != '"'; ++i) {
                // A backslash is dropped and the character after it taken literally, so an escaped
                // quote does not end the string.
                if (text[i] == '\\' && i + 1 < n)
                    ++i;
                s += text[i];
            }
            strings.append(s);
        }
    }
    return strings;
}

QImage readXpm(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QList<QByteArray> strings = xpmStrings(file.readAll());
    // The header gives the width, height, colour count and characters per pixel; the reader
    // trusts the array to hold as many lines as it announces.
    const QList<QByteArray> header = strings.value(0).simplified().split(' ');
    if (header.size() < 4)
        return QImage();
    bool heightOk = false;
    bool coloursOk = false;
    const int height = header[1].toInt(&heightOk);
    const int colours = header[2].toInt(&coloursOk);
    // A header of "16 16 4 1" needs 1 + 4 + 16 = 21 strings. The sum is made in qsizetype so that
    // large counts do not overflow an int.
    if (!heightOk || !coloursOk || height < 0 || colours < 0 ||
        strings.size() < 1 + qsizetype(colours) + height)
        return QImage();
    // These pointers borrow from strings, which must stay unchanged until QImage has read them.
    std::vector<const char*> lines;
    lines.reserve(std::size_t(strings.size()));
    for (const QByteArray& s : strings)
        lines.push_back(s.constData());
    return QImage(lines.data());
}

namespace {

class AfterFirstPaint : public QObject
{
public:
    static constexpr int kLatestMs = 1000;

    AfterFirstPaint(QWidget& window, std::function<void()> job)
        : QObject(&window), m_window(&window), m_job(std::move(job))
    {
        qApp->installEventFilter(this);
        // Runs the job even if the window is not painted in that time.
        QTimer::singleShot(kLatestMs, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType() && m_window &&
            static_cast<QWidget*>(object)->window() == m_window) {
            qApp->removeEventFilter(this);
            // The filter sees the event before the widget does; a zero timer lets the painting
            // finish first.
            QTimer::singleShot(0, this, [this] { run(); });
        }
        return false;
    }

private:
    void run()
    {
        qApp->removeEventFilter(this);
        if (!m_job)
            return;
        // Emptied before the call, so that the other timer finds no job if it fires while this one
        // runs.
        const std::function<void()> job = std::exchange(m_job, nullptr);
        job();
        deleteLater();
    }

    QPointer<QWidget> m_window;
    std::function<void()> m_job;
};

} // namespace

void afterFirstPaint(QWidget& window, std::function<void()> job)
{
    new AfterFirstPaint(window, std::move(job));
}

} // namespace kestrel::forms
