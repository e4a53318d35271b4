/*
 * Checks the forms layer from the outside: loading and unloading forms, finding and placing
 * controls, mouse events, timers on their own or on a shared beat, drawing, and labels that size
 * themselves. Positions and sizes are given in twips and compared in pixels at 15 twips to the
 * pixel, so 150 twips are 10 pixels. Callbacks write into counters or lists that the tests then
 * compare. Activation, timer ticks and deferred deletion depend on Qt's events, so tests of these
 * wait for a condition or send the posted events before reading the result.
 */
#include "FakePlatform.h"
#include "Waits.h"
#include "Windows.h"
#include "platform/forms/ControlArray.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ThreeD.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::forms;
using kestrel::test::FakePlatform;

namespace {

// A window that counts its load and activation events.
class Probe : public Form
{
public:
    // The tests ask the registry for the form by this same text, so exists("Probe") has to change
    // together with it.
    static constexpr const char* kFormName = "Probe";
    explicit Probe(Platform& p, int* loads, int* activations)
        : Form(p, QString::fromLatin1(kFormName)), m_loads(loads), m_activations(activations)
    {
        // The style and the place are set while the form is being built, so Form_Load() and the
        // first showing find them ready. The size comes to 200 by 100 pixels.
        setWindowStyle(BorderStyle::FixedSingle, false);
        Move(1500, 1500, 3000, 1500);
    }

protected:
    void Form_Load() override { ++*m_loads; }
    void Form_Activate() override { ++*m_activations; }

private:
    // Both counters belong to the test and are not owned here. They must outlive the window,
    // because its event handlers write through these pointers.
    int* m_loads;
    int* m_activations;
};

class FormsTest : public ::testing::Test
{
protected:
    FakePlatform platform;
    FormRegistry forms;
    int loads = 0;
    int activations = 0;
    // TearDown() runs before the fixture's members are destroyed, so windows closed here still
    // find the platform, the registry and the counters alive.
    void TearDown() override { test::destroyAllWindows(); }
};

TEST_F(FormsTest, LoadRunsOnceUntilTheFormIsUnloaded)
{
    Probe* first = forms.load<Probe>(platform, &loads, &activations);
    // A second load hands back the form already there and does not run Form_Load() again, so the
    // count stays at 1.
    EXPECT_EQ(forms.load<Probe>(platform, &loads, &activations), first);
    EXPECT_EQ(loads, 1);
    // The guarded pointer turns null when the object dies, which lets the test see the destruction
    // without touching a dangling pointer.
    QPointer<Probe> gone(first);
    first->unload();
    EXPECT_FALSE(forms.exists("Probe")) << "an unloaded form is gone at once";
    EXPECT_EQ(platform.memoryReleases, 1) << "what the window held goes back to the system";
    // Unloading takes the form out of the registry at once, but the object itself dies by deferred
    // deletion. No event loop runs here, so those deletions have to be sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "and destroyed";
    // The new form may get the address of the old one, so a comparison of pointers would prove
    // nothing. The load count going from 1 to 2 shows that it is a fresh form.
    Probe* second = forms.load<Probe>(platform, &loads, &activations);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(loads, 2) << "the next opening runs Load again";
}

TEST_F(FormsTest, ShowingActivatesOnceAndClosingUnloads)
{
    Probe* p = forms.load<Probe>(platform, &loads, &activations);
    p->showModeless();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations == 1; }));
    // Both ways a form becomes active have come round: the window system's activation and the
    // first showing's own.
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    // Anything still queued is delivered first, so that a second activation would be counted
    // before the check for exactly one.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(activations, 1);
    p->close();
    EXPECT_FALSE(forms.exists("Probe"));
}

TEST_F(FormsTest, AModalFormReturnsWhenUnloadedAndReactivatesItsOpener)
{
    Probe* opener = forms.load<Probe>(platform, &loads, &activations);
    opener->showModeless();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations == 1; }));

    int dialogLoads = 0, dialogActivations = 0;
    // Separate counters keep the dialog's events apart from the opener's. The dialog is made
    // without the registry and gets its own object name, since the constructor gives both forms
    // the name "Probe".
    auto* dialog = new Probe(platform, &dialogLoads, &dialogActivations);
    dialog->setObjectName("Dialog");
    // The timer has to be set before showModal(), which returns only after the form is unloaded.
    // It fires while the modal form is up, and with the dialog as its context it is dropped should
    // the dialog die first.
    QTimer::singleShot(50, dialog, [dialog] { dialog->unload(); });
    dialog->showModal();
    EXPECT_EQ(dialogLoads, 1);
    EXPECT_EQ(dialogActivations, 1);
    // One activation came from the first showing and one from the return of the dialog, which
    // makes 2.
    EXPECT_EQ(activations, 2) << "the opener is activated again when the modal form closes";
}

TEST_F(FormsTest, ControlsAreFoundByNameAndPlacedInTwips)
{
    Form f(platform, "F");
    f.setWindowStyle(Form::BorderStyle::FixedSingle, false);
    f.Move(0, 0, 6000, 3000);
    ControlArray<Command3D> buttons;
    // The index is given twice: add() makes it part of the name, "Command3D1(11)", and the array
    // uses it as its key. A control outside an array passes -1 and is found by its bare name.
    buttons.add(11, f.add<Command3D>("Command3D1", 11, {150, 300, 450, 600}));
    auto* panel = f.add<Panel3D>("Panel3D1", -1, {1500, 0, 3000, 1500});
    // With the panel as parent, the place counts from the panel's corner and not from the form's:
    // 150 twips give 10 pixels inside the panel, although the panel itself starts at pixel 100.
    auto* label = f.add<Label>("Label1", -1, {150, 150, 300, 300}, panel);
    EXPECT_EQ(f.control("Command3D1(11)"), buttons(11));
    // Names are looked up without regard to case.
    EXPECT_EQ(f.control("command3d1(11)"), buttons(11));
    EXPECT_EQ(f.control("Label1"), label);
    // An index that was not added gives a null pointer, not a neighbouring element.
    EXPECT_EQ(f.control("Command3D1(12)"), nullptr);
    EXPECT_EQ(buttons(11)->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(label->parentWidget(), panel);
    EXPECT_EQ(label->geometry(), QRect(10, 10, 20, 20));
    // The form's 6000 by 3000 twips include its border: 400 by 200 pixels outside, and one pixel
    // less on each side leaves 398 by 198 for the client area.
    EXPECT_EQ(f.geometry().size(), QSize(400, 200));
    EXPECT_EQ(f.client()->geometry(), QRect(1, 1, 398, 198)) << "inside the single border";
}

TEST_F(FormsTest, EventProceduresReceiveClicksAndMouseMovesInTwips)
{
    Form f(platform, "F");
    f.setWindowStyle(Form::BorderStyle::FixedSingle, false);
    f.Move(0, 0, 6000, 3000);
    auto* button = f.add<Command3D>("Command3D1", 4, {0, 0, 1500, 600});
    auto* panel = f.add<Panel3D>("Panel3D1", -1, {1500, 0, 3000, 1500});
    int clicks = 0, panelClicks = 0, doubleClicks = 0, downs = 0;
    // The start values lie outside the button, so a move that is not reported cannot pass for the
    // expected position.
    double moveX = -1, moveY = -1;
    button->onClick = [&] { ++clicks; };
    button->onMouseMove = [&](int, int, double x, double y) {
        moveX = x;
        moveY = y;
    };
    // The comparison adds 1 for the right button and 0 for another one. The left click also
    // presses the button, yet the total stays at 1.
    button->onMouseDown = [&](int b, int, double, double) { downs += b == RightButton; };
    panel->onClick = [&] { ++panelClicks; };
    panel->onDblClick = [&] { ++doubleClicks; };
    f.show();
    // The button is 100 by 40 pixels, so the point lies inside it. Pixels 10 and 20 reach the
    // handler as 150 and 300 twips.
    QTest::mouseMove(button, QPoint(10, 20));
    EXPECT_DOUBLE_EQ(moveX, 150);
    EXPECT_DOUBLE_EQ(moveY, 300);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::RightButton);
    QTest::mouseClick(panel, Qt::LeftButton);
    QTest::mouseDClick(panel, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "a right click is no click";
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(doubleClicks, 1);
    // Only a lower bound is checked, because the presses that make up the double click may count
    // as clicks of the panel as well.
    EXPECT_GE(panelClicks, 1);
}

TEST_F(FormsTest, TimersTickOnlyWhileEnabledWithAnInterval)
{
    Form f(platform, "F");
    // Enabled alone is not enough: a timer runs when it is enabled and its interval is above 0.
    // Setting the interval to 10 below therefore starts it without another setEnabled().
    Timer* t = f.addTimer("Timer1", 0, true);
    int ticks = 0;
    t->onTimer = [&] { ++ticks; };
    EXPECT_FALSE(t->isRunning()) << "interval 0 never ticks";
    t->setInterval(10);
    EXPECT_TRUE(t->isRunning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }));
    t->setEnabled(false);
    // The wait above may end after more than two ticks, so the count is taken once the timer is
    // off and compared with itself later.
    const int stopped = ticks;
    ASSERT_TRUE(test::waitTicks(10, 4)) << "as long as it would have ticked four times";
    EXPECT_EQ(ticks, stopped);
    // Switching the timer off leaves its interval as it was.
    EXPECT_EQ(t->Interval(), 10);
    EXPECT_FALSE(t->Visible());
}

TEST_F(FormsTest, ATimerCanShortenItsNextTickAndKeepsItsRhythm)
{
    Form f(platform, "F");
    Timer* t = f.addTimer("Timer1", 400, true);
    QElapsedTimer clock;
    std::vector<qint64> ticks;
    t->onTimer = [&] { ticks.push_back(clock.elapsed()); };
    clock.start();
    // Only the next tick is moved. The first comes about 20 ms after the start, the second a full
    // 400 ms after that, at about 420 ms.
    t->restartIn(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 1; }, 2000));
    // The bound lies well below 400, so a first tick at the normal interval would fail, while a
    // slow machine still has room.
    EXPECT_LT(ticks[0], 300) << "the first tick comes early";
    // Were this call to restart the timer, the gap measured below would start here and not at the
    // first tick.
    t->setInterval(400); // the same interval again: no restart
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.size() == 2; }, 2000));
    // The 10 ms below the interval allow for the timer's coarseness and the rounding to whole
    // milliseconds.
    EXPECT_GE(ticks[1] - ticks[0], 390) << "then every interval";
    t->setEnabled(false);
    // A request for an early tick does not switch a disabled timer on.
    t->restartIn(10);
    ASSERT_TRUE(test::waitTicks(10, 6));
    EXPECT_EQ(ticks.size(), 2u) << "a disabled timer stays quiet";
}

TEST_F(FormsTest, ABeatRunsItsFollowersInTurnAndNoSoonerThanHalfAPeriodApart)
{
    Form f(platform, "F");
    // A clock that stands still asks for the next beat in 10 ms, again and again.
    Beat beat([] { return 10; }, &f);
    std::vector<std::pair<char, qint64>> runs;
    QElapsedTimer clock;
    clock.start();
    // Each follower is tied to an object, and the beat stops calling it once that object is gone.
    // Two separate objects let one be deleted while the other goes on.
    auto* first = new QObject(&f);
    auto* second = new QObject(&f);
    beat.follow(first, [&] { runs.emplace_back('a', clock.elapsed()); });
    beat.follow(second, [&] { runs.emplace_back('b', clock.elapsed()); });
    // Four runs are two beats of two followers, enough to compare one beat with the next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.size() >= 4; }, 5000));
    EXPECT_EQ(runs[0].first, 'a');
    EXPECT_EQ(runs[1].first, 'b');
    EXPECT_EQ(runs[2].first, 'a');
    EXPECT_EQ(runs[1].second, runs[0].second) << "one wake-up for both";
    // The clock asks for a beat after 10 ms, but the beat holds back until about half its period
    // has passed. The 5 ms are slack for the measurement.
    EXPECT_GE(runs[2].second - runs[0].second, Beat::kPeriodMs / 2 - 5);

    delete first;
    // Runs from before the deletion may still carry an 'a', so the check starts at this position.
    const std::size_t before = runs.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs.size() >= before + 2; }, 5000));
    for (std::size_t i = before; i < runs.size(); ++i)
        EXPECT_EQ(runs[i].first, 'b') << "a follower that has gone is not called";
}

TEST_F(FormsTest, ATimerOnABeatTicksOnEveryBeatOfItsIntervalAndOnlyWhileEnabled)
{
    Form f(platform, "F");
    int beats = 0;
    Beat beat([] { return 10; }, &f);
    // This follower is added before the timers, and followers run in the order they were added, so
    // the count already includes the current beat when a timer's handler reads it.
    beat.follow(&f, [&] { ++beats; });
    Timer* each = f.addTimer("Timer1", 1000, true);
    Timer* third = f.addTimer("Timer2", 3000, true);
    Timer* off = f.addTimer("Timer3", 1000, false);
    std::vector<int> eachAt, thirdAt;
    int offTicks = 0;
    each->onTimer = [&] { eachAt.push_back(beats); };
    third->onTimer = [&] { thirdAt.push_back(beats); };
    off->onTimer = [&] { ++offTicks; };
    // The timers are put on the beat after their handlers are set. From here on their intervals
    // are counted in beats: 1000 ms is one beat and 3000 ms is three.
    for (Timer* t : {each, third, off})
        t->followBeat(beat);
    EXPECT_TRUE(each->isRunning());
    EXPECT_FALSE(off->isRunning());

    ASSERT_TRUE(QTest::qWaitFor([&] { return thirdAt.size() >= 2; }, 10000));
    EXPECT_EQ(thirdAt[1] - thirdAt[0], 3) << "a 3000 ms timer ticks on every third beat";
    // Two ticks of the slow timer span four beats, counting both ends, such as beats 3, 4, 5 and
    // 6. The fast timer must have ticked on each of them.
    ASSERT_GE(eachAt.size(), 4u);
    for (std::size_t i = 1; i < eachAt.size(); ++i)
        EXPECT_EQ(eachAt[i] - eachAt[i - 1], 1) << "a 1000 ms timer on every beat";
    EXPECT_EQ(offTicks, 0) << "a disabled timer stays quiet";

    // Enabling counts afresh: the first tick comes a whole interval of beats later.
    third->setEnabled(false);
    // If the timer is enabled again at beat 6, its next tick is due at beat 9.
    const int enabledAt = beats;
    third->setEnabled(true);
    // The earlier ticks must go, or the wait below would end at once and compare an old one.
    thirdAt.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thirdAt.empty(); }, 10000));
    EXPECT_EQ(thirdAt[0] - enabledAt, 3);
}

TEST_F(FormsTest, APictureBoxKeepsWhatWasDrawnUntilItsPictureIsCleared)
{
    Form f(platform, "F");
    f.setWindowStyle(Form::BorderStyle::FixedSingle, false);
    // The box is 40 by 40 pixels, and the form is never shown, so the drawing has to be kept by
    // the box itself and not by the screen.
    auto* pic = f.add<PictureBox>("Picture1", -1, {0, 0, 600, 600});
    pic->setBackColor(QColor(192, 192, 192));
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    pic->drawImage(0, 0, red);
    const QImage copy = pic->Image();
    EXPECT_EQ(copy.size(), QSize(40, 40));
    // The image covers the first 8 pixels each way: (3, 3) lies in it and is red, while (20, 20)
    // lies outside and shows the back colour.
    EXPECT_EQ(copy.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(copy.pixelColor(20, 20), QColor(192, 192, 192));
    pic->Move(0, 0, 900, 900);
    EXPECT_EQ(pic->Image().size(), QSize(60, 60)) << "a hidden box's image follows its size";
    EXPECT_EQ(pic->Image().pixelColor(3, 3), QColor(Qt::red)) << "and keeps the drawing";
    pic->clearPicture();
    EXPECT_EQ(pic->Image().pixelColor(3, 3), QColor(192, 192, 192));
    EXPECT_EQ(copy.pixelColor(3, 3), QColor(Qt::red)) << "a copy is independent of the box";
}

TEST_F(FormsTest, ASizingLabelFitsItsTextAroundItsCentre)
{
    Form f(platform, "F");
    // Left 1000 plus half of the width 1000 puts the centre at 1500. With centred alignment the
    // label must keep that centre when its width changes to fit the text.
    auto* label = f.add<Label>("Label1", -1, {1000, 0, 1000, 300});
    label->setAlignment(Qt::AlignCenter);
    label->setAutoSize(true);
    label->setCaption("73% Free");
    EXPECT_DOUBLE_EQ(label->Left() + label->Width() / 2, 1500);
    EXPECT_DOUBLE_EQ(label->Width(), label->fontMetrics().size(0, "73% Free").width() * 15.0);
    // The accessible name follows the caption, so assistive tools read the same text.
    EXPECT_EQ(label->accessibleName(), "73% Free");
}

// A sizing label remembers what it measured; coming back to a text, or to a font, it has the
// size that text has in the font it has now.
TEST_F(FormsTest, ASizingLabelFitsEveryCaptionInItsCurrentFont)
{
    Form f(platform, "F");
    auto* label = f.add<Label>("Label1", -1, {1000, 0, 1000, 300});
    label->setAutoSize(true);
    const auto measured = [label](const char* text) {
        return QSizeF(label->fontMetrics().size(0, QString::fromLatin1(text))) * 15.0;
    };
    // "73% Free" and "9% Free" come round a second time with other texts in between, so a
    // remembered size must belong to the text now shown and not to the last one measured.
    for (const char* text : {"73% Free", "9% Free", "100% Free", "73% Free", "9% Free"}) {
        label->setCaption(QString::fromLatin1(text));
        EXPECT_EQ(QSizeF(label->Width(), label->Height()), measured(text)) << text;
    }
    QFont big = label->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    // Sizes remembered for these captions were taken in the smaller font and must not be used any
    // more.
    label->setFont(big);
    // The label still shows "9% Free" from the loop above, so the first round sets the caption it
    // already has and must nevertheless end with the larger size.
    for (const char* text : {"9% Free", "73% Free"}) {
        label->setCaption(QString::fromLatin1(text));
        EXPECT_EQ(QSizeF(label->Width(), label->Height()), measured(text)) << "in the larger font";
    }
}

} // namespace
