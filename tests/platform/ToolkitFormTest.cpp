/*
 * Drives toolkit forms, their controls and their menus through real Qt windows and events, and
 * checks what the forms report back. ToolkitTestForm appends each form event to its events list,
 * so the tests compare that list or count entries in it. showModal and PopupMenu block until their
 * window closes, so the answer that clicks or closes it is registered first. Form positions and
 * sizes are given in units of 15 to a pixel, while Qt geometry is in pixels. The fixture destroys
 * the windows after each test.
 */
#include "ToolkitTestForm.h"
#include "Waits.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Menus.h"

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::forms;
using kestrel::test::ToolkitTest;
using kestrel::test::ToolkitTestForm;

namespace {

using FormTest = ToolkitTest;

using kestrel::test::whenModal;

// Call this before PopupMenu, which does not return while the popup is open; the answer has to
// choose an item or close the popup, or the test hangs.
void whenPopup(std::function<void(QWidget*)> answer)
{
    test::whenShown([] { return QApplication::activePopupWidget(); }, std::move(answer));
}

TEST_F(FormTest, ShowModalReturnsWhenTheWindowClosesAndLeavesItReadable)
{
    auto* opener = new ToolkitTestForm(platform, "Opener");
    showActive(opener);
    auto* dialog = new ToolkitTestForm(platform, "Dialog");
    auto* text = dialog->add<TextBox>("Text1", -1, {100, 100, 1500, 300});
    auto* ok = dialog->add<CommandButton>("Command1", -1, {100, 500, 1500, 300});
    ok->onClick = [dialog] { dialog->unload(); };
    // Registered before showModal, because no line after that call runs until the dialog has
    // closed. The locals captured by reference are still alive then.
    whenModal([&](QWidget* modal) {
        EXPECT_EQ(modal, dialog);
        EXPECT_TRUE(text->hasFocus());
        QTest::keyClicks(text, "typed");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog->showModal();
    EXPECT_TRUE(dialog->isUnloaded());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(text->Text(), "typed") << "what the window left behind can be read";
    // Mode 1 marks an unload asked for by the program's own code; a window closed through close()
    // gives mode 0, as the second dialog below shows.
    EXPECT_EQ(dialog->events, (QStringList{"Load", "Activate", "QueryUnload:1", "Unload"}));
    // One Activate comes from showActive and the second from the dialog closing.
    EXPECT_EQ(opener->events.count("Activate"), 2) << "the opener is active again";
    QPointer<ToolkitTestForm> gone(dialog);
    // No event loop is running here, so the pending deletion is delivered by hand. Until this line
    // the closed dialog still exists, which is why its text and events could be read above.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull()) << "then it goes, from the event loop";

    // Closed by the window manager instead.
    auto* second = new ToolkitTestForm(platform, "Dialog");
    whenModal([](QWidget* modal) { modal->close(); });
    second->showModal();
    EXPECT_TRUE(second->isUnloaded());
    EXPECT_TRUE(second->events.contains("QueryUnload:0"));
}

TEST_F(FormTest, AModalWindowThatUnloadsInItsLoadReturnsAtOnce)
{
    auto* dialog = new ToolkitTestForm(platform, "Dialog");
    // Runs inside Form_Activate. No answer is queued for the modal window, so only this unload can
    // end showModal.
    dialog->onActivate = [dialog] { dialog->unload(); };
    dialog->showModal();
    EXPECT_TRUE(dialog->isUnloaded());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FormTest, ActivateRunsEachTimeTheFormBecomesTheProgramsActiveWindow)
{
    auto* a = new ToolkitTestForm(platform, "A");
    auto* b = new ToolkitTestForm(platform, "B");
    showActive(a);
    showActive(b);
    a->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a));
    b->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(b));
    // The order of activation is A, B, A, B: each form becomes active twice, and A loses its place
    // to B both times.
    EXPECT_EQ(a->events.count("Activate"), 2);
    EXPECT_EQ(a->events.count("Deactivate"), 2);
    EXPECT_EQ(b->events.count("Activate"), 2);
}

TEST_F(FormTest, UnloadRunsWhateverClosesTheForm)
{
    // Each row is one way to close a form with the mode that Form_QueryUnload must receive for it:
    // 1 for unload(), 0 for close(), 2 when the program ends.
    const struct
    {
        const char* path;
        std::function<void(Form*)> close;
        const char* query;
    } paths[] = {
        {"unload()", [](Form* f) { EXPECT_TRUE(f->unload()); }, "QueryUnload:1"},
        {"window manager", [](Form* f) { EXPECT_TRUE(f->close()); }, "QueryUnload:0"},
        {"end of the program",
         [](Form*) {
             // The exit is queued before exec, since exec returns only after exit was called.
             QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
             QCoreApplication::exec();
         },
         "QueryUnload:2"},
    };
    for (const auto& p : paths) {
        auto* form = new ToolkitTestForm(platform);
        int unloadedSignals = 0;
        QStringList seen;
        bool visible = true;
        // Events and visibility are copied while the signal is being sent, so the checks after the
        // close need not touch the form. They also fix the order: both unload events have run and
        // the window is hidden before unloaded is emitted.
        QObject::connect(form, &Form::unloaded, [&] {
            ++unloadedSignals;
            seen = form->events;
            visible = form->isVisible();
        });
        form->showModeless();
        // Waits for Activate before the list is cleared; an activation arriving later would end up
        // among the unload events.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->events.contains("Activate"); }));
        form->events.clear();
        p.close(form);
        EXPECT_EQ(unloadedSignals, 1) << p.path;
        EXPECT_EQ(seen, (QStringList{p.query, "Unload"})) << p.path;
        EXPECT_FALSE(visible) << p.path;
        // The signal handler refers to locals of this pass, so the form must be gone before the
        // next pass begins.
        test::destroyAllWindows();
    }
}

TEST_F(FormTest, AnUnloadCanBeCancelledExceptWhenTheProgramEnds)
{
    auto* form = new ToolkitTestForm(platform);
    form->showModeless();
    // The query still answers 0, so the refusal comes from Form_Unload, the second of the two
    // events. Both ways of closing then return false and leave the form shown.
    form->cancelInUnload = 1;
    EXPECT_FALSE(form->unload());
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isUnloaded());
    EXPECT_TRUE(form->isVisible());
    form->cancelInUnload = 0;
    // Now the query itself refuses, so Form_Unload is not reached and the list holds a single
    // entry.
    form->cancelInQueryUnload = 1;
    form->events.clear();
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->events, QStringList{"QueryUnload:0"}) << "a cancelled query ends it there";

    form->events.clear();
    // cancelInQueryUnload is still 1, so the form would refuse this unload too. QPointer turns
    // null when the form is destroyed, which shows that the refusal did not count.
    QPointer<ToolkitTestForm> alive(form);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(alive.isNull()) << "the end of the program takes it anyway";
}

TEST_F(FormTest, AWindowWithoutControlBoxDrawsACaptionBarWithItsCaptionAlone)
{
    // The frame is the width in pixels that the form draws on each side for that border style.
    const struct
    {
        Form::BorderStyle border;
        int frame;
    } cases[] = {{Form::BorderStyle::FixedSingle, 1},
                 {Form::BorderStyle::Sizable, 4},
                 {Form::BorderStyle::FixedDialog, 4}};
    for (const auto& c : cases) {
        auto* form = new ToolkitTestForm(platform);
        form->setWindowStyle(c.border, true);
        form->Move(0, 0, 4500, 3000);
        const int caption = platform.caption;
        EXPECT_TRUE(form->drawsOwnCaption());
        EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint)
            << "no frame of the window manager";
        EXPECT_FALSE(form->windowFlags() &
                     (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(form->geometry().size(), QSize(300, 200)) << "the window is the whole form";
        // For a frame of 4 the client starts at x 4 and y 4 + caption, and is 292 wide and 192 -
        // caption high.
        EXPECT_EQ(form->client()->geometry(), QRect(c.frame, c.frame + caption, 300 - 2 * c.frame,
                                                    200 - 2 * c.frame - caption));
        EXPECT_DOUBLE_EQ(form->ScaleHeight(), (200 - 2 * c.frame - caption) * 15.0);

        // With an empty caption the middle row of the bar has one colour throughout, so each pixel
        // can be compared. The form must be active first, as the bar's colour depends on it.
        form->setCaption("");
        showActive(form);
        QImage shot = form->grab().toImage();
        const int row = c.frame + caption / 2;
        for (int x = c.frame; x < 300 - c.frame; ++x)
            ASSERT_EQ(shot.pixelColor(x, row), QColor(0, 0, 128))
                << "an active caption bar with nothing in it, at x " << x;
        form->setCaption("Utility");
        shot = form->grab().toImage();
        int text = 0;
        // Counts the pixels in the same row that differ from the bar's colour; the row was uniform
        // before, so they come from the caption text.
        for (int x = c.frame; x < 300 - c.frame; ++x)
            text += shot.pixelColor(x, row) != QColor(0, 0, 128);
        EXPECT_GT(text, 0) << "the caption is drawn";
        auto* other = new ToolkitTestForm(platform, "Other");
        showActive(other);
        EXPECT_EQ(form->grab().toImage().pixelColor(c.frame + 1, row), QColor(128, 128, 128))
            << "an inactive caption bar is grey";
        test::destroyAllWindows();
    }
}

TEST_F(FormTest, AWindowWithAControlBoxLeavesFrameAndButtonsToTheWindowManager)
{
    auto* form = new ToolkitTestForm(platform);
    form->setWindowStyle(Form::BorderStyle::Sizable, true, true, true, false);
    EXPECT_FALSE(form->drawsOwnCaption());
    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form->client()->pos(), QPoint(0, 0));
    // The caption is asked for here as well, but the style None overrules it.
    form->setWindowStyle(Form::BorderStyle::None, true);
    EXPECT_FALSE(form->hasCaptionBar()) << "a window without border has no caption bar";
    EXPECT_EQ(form->nonClientMargins(), QMargins());
}

TEST_F(FormTest, ControlsThatNameNoFaceShowTheOldToolkitsWhateverTheDesktopPrefers)
{
    // A desktop whose face is large and light, as a platform theme sets it.
    const QFont desktop = QApplication::font();
    // The large font has to be in force while the form and its controls are built, as that is when
    // they could pick it up. The old font is put back afterwards because it is shared by the whole
    // process.
    QFont large(QStringLiteral("DejaVu Serif"));
    large.setPointSizeF(14);
    QApplication::setFont(large);
    auto* form = new ToolkitTestForm(platform);
    auto* button = form->add<CommandButton>("Command1", -1, {100, 100, 1500, 300});
    auto* label = form->add<Label>("Label1", -1, {100, 500, 1500, 300});
    label->setFont(makeFont(QStringLiteral("MS Sans Serif"), 12, false));
    QApplication::setFont(desktop);

    // QFontInfo tells which font is really used, whereas QFont only tells what was requested.
    const QFontInfo shown(button->font());
    EXPECT_EQ(shown.family().toStdString(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(shown.pointSizeF(), 8.25);
    EXPECT_TRUE(shown.bold());
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 12) << "a face the form names is kept";
    EXPECT_FALSE(label->font().bold());
}

TEST_F(FormTest, AWindowTheUserMovesOrResizesKeepsItsNewPlace)
{
    auto* form = new ToolkitTestForm(platform);
    form->setWindowStyle(Form::BorderStyle::Sizable, true);
    form->Move(1500, 1500, 4500, 3000);
    form->show();
    // As the window manager moves and sizes it for the user.
    form->move(200, 150);
    // The move reaches the form as an event, so its position is waited for: 200 pixels * 15 =
    // 3000, and 150 * 15 = 2250 for Top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Left() == 3000; }));
    EXPECT_DOUBLE_EQ(form->Top(), 2250);
    form->resize(400, 300);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Width() == 6000; }));
    EXPECT_DOUBLE_EQ(form->Height(), 4500);
    EXPECT_EQ(form->client()->size(), QSize(400 - 8, 300 - 8 - platform.caption))
        << "the controls' area follows the window";
    // Setting one measure applies the stored place again. Had the user's move not been stored, the
    // window would jump back to 1500 / 15 = 100 pixels.
    form->setHeight(3000);
    EXPECT_EQ(form->pos(), QPoint(200, 150)) << "a new size leaves it where the user put it";

    // A window without a caption bar cannot be moved by the user: its place is its code's.
    auto* strip = new ToolkitTestForm(platform, "Strip");
    strip->show();
    // Without waiting for a move event, the check of Left could pass merely because the move had
    // not arrived yet. Taken over, 10 pixels would make Left 150 instead of 1500.
    const test::EventCount moves(strip, QEvent::Move);
    strip->move(10, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return moves.count() > 0; })) << "the move reached it";
    EXPECT_DOUBLE_EQ(strip->Left(), 1500);
}

// The popup menu of a form: "Menu" hidden from the menu bar, with Setup, a separator, the
// submenu Icons (Add Item, Edit Item), Help and Exit.
struct MenuForm
{
    // The click handlers keep this object's address, so a MenuForm must not be copied or moved,
    // and must live as long as its menus can be clicked.
    explicit MenuForm(Platform& p) : form(new ToolkitTestForm(p, "menufrm"))
    {
        menu = form->addMenu("mnu_menu", -1, "Menu");
        menu->setVisible(false);
        setup = form->addMenu("mnu_Setup", -1, "Setup", menu);
        form->addMenu("mnu_spc1", -1, "-", menu);
        icons = form->addMenu("mnu_icons", -1, "Icons", menu);
        icons->setEnabled(false);
        add = form->addMenu("mnu_addicon", -1, "Add Item", icons);
        form->addMenu("mnu_editicon", -1, "Edit Item", icons);
        help = form->addMenu("mnu_help", -1, "Help", menu);
        help->setChecked(true);
        exit = form->addMenu("mnu_exit", -1, "Exit", menu);
        for (Menu* m : {menu, setup, icons, add, help, exit})
            m->onClick = [this, m] {
                // The suffix records whether a popup was open when the handler ran, which lets the
                // log tell an item run during the popup from one run after it.
                log << m->controlName() + (QApplication::activePopupWidget() ? " (open)" : "");
            };
    }
    ToolkitTestForm* form;
    Menu *menu, *setup, *icons, *add, *help, *exit;
    QStringList log;
};

TEST_F(FormTest, APopupMenuOpensAtThePointAndRunsTheChosenItemAfterItCloses)
{
    MenuForm m(platform);
    EXPECT_EQ(m.form->findChild<QMenuBar*>()->isVisible(), false) << "the menu is no menu bar";
    EXPECT_EQ(m.form->control("mnu_exit"), m.exit);
    EXPECT_TRUE(m.menu->subMenu()->actions().at(1)->isSeparator());
    showActive(m.form);
    // PopupMenu below is given 300 and 150, which is the client pixel (20, 10) at 15 units to a
    // pixel.
    const QPoint at = m.form->client()->mapToGlobal(QPoint(20, 10));
    whenPopup([&](QWidget* popup) {
        EXPECT_EQ(popup, m.menu->subMenu());
        EXPECT_EQ(popup->pos(), at) << "at the point asked for";
        auto* menu = static_cast<QMenu*>(popup);
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(m.icons->action()).center());
        // The click on the disabled Icons item must leave the popup open, or the following click
        // on Help would have nothing to hit.
        EXPECT_TRUE(menu->isVisible()) << "a disabled item cannot be chosen";
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(m.help->action()).center());
    });
    m.form->PopupMenu(m.menu, 300, 150);
    EXPECT_EQ(m.log, (QStringList{"mnu_menu", "mnu_help"}))
        << "the menu hears it opens; the chosen item runs once the popup has gone";
    EXPECT_TRUE(m.help->Checked()) << "choosing an item does not untick it";

    // Enabled, the submenu opens, and its item runs.
    m.log.clear();
    m.icons->setEnabled(true);
    whenPopup([&](QWidget* popup) {
        auto* menu = static_cast<QMenu*>(popup);
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(m.icons->action()).center());
        // The submenu may open with a delay, and its item can be clicked only once it is visible.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.icons->subMenu()->isVisible(); }));
        QMenu* sub = m.icons->subMenu();
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(m.add->action()).center());
    });
    m.form->PopupMenu(m.menu, 300, 150);
    // The Icons handler runs as its submenu opens, with the outer popup still up, hence the
    // suffix; Add Item runs after both have closed.
    EXPECT_EQ(m.log, (QStringList{"mnu_menu", "mnu_icons (open)", "mnu_addicon"}));

    // Esc closes it with nothing chosen; a hidden item is not there to choose.
    m.log.clear();
    m.exit->setVisible(false);
    whenPopup([&](QWidget* popup) {
        // QMenu gives a hidden action an empty rectangle, so there is no spot to click.
        EXPECT_FALSE(static_cast<QMenu*>(popup)->actionGeometry(m.exit->action()).isValid());
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    m.form->PopupMenu(m.menu, 300, 150);
    EXPECT_EQ(m.log, QStringList{"mnu_menu"});
}

TEST_F(FormTest, AFormCanPopUpTheMenuThatAHiddenFormCarries)
{
    // This form is never shown; it only owns the menu that the other form opens.
    MenuForm m(platform);
    auto* bar = new ToolkitTestForm(platform, "Form1");
    showActive(bar);
    EXPECT_FALSE(m.form->isVisible());
    whenPopup([&](QWidget* popup) {
        auto* menu = static_cast<QMenu*>(popup);
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(m.setup->action()).center());
    });
    bar->PopupMenu(m.menu, 300, 150);
    EXPECT_EQ(m.log, (QStringList{"mnu_menu", "mnu_Setup"})) << "the chosen item runs once";
    EXPECT_FALSE(m.form->isVisible()) << "the carrier stays hidden";
}

TEST_F(FormTest, TheMenuBarShowsWhileOneOfItsMenusIsVisible)
{
    auto* form = new ToolkitTestForm(platform);
    // The height before any menu exists, to which the form must return once the bar is hidden
    // again.
    const double bare = form->ScaleHeight();
    Menu* file = form->addMenu("mnu_file", -1, "&File");
    int clicks = 0;
    file->onClick = [&] { ++clicks; };
    auto* bar = form->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_DOUBLE_EQ(form->ScaleHeight(), bare - bar->height() * 15.0)
        << "the menu bar lies above the controls' area";
    // QRect::bottom() is the last row inside the rectangle, so the client begins one pixel below
    // it.
    EXPECT_EQ(form->client()->y(), bar->geometry().bottom() + 1);
    form->show();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->action()).center());
    EXPECT_EQ(clicks, 1) << "an item of the bar without items under it is chosen directly";
    // This was the only menu on the bar, so the bar goes with it and the controls' area gets its
    // height back.
    file->setVisible(false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_DOUBLE_EQ(form->ScaleHeight(), bare);
}

} // namespace
