// The least a Qt 6 program with a seconds clock costs: one window holding a label that shows
// the time, changed every second, with Qt's defaults throughout. The peer benchmark sets the
// bar beside it.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QLabel clock;
    const auto tick = [&clock] {
        clock.setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    };
    tick();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &clock, tick);
    timer.start(1000);
    clock.show();
    return QApplication::exec();
}
