/*
 * Tests the popup menu that a right-click on the bar opens: which program slot the click selects,
 * whether Icons can be chosen, and what the items do. The popup has to be driven while the test's
 * own mouse click is still being handled, so a test first queues its steps on a User, then sends
 * the right-click, then checks that the steps ran. Results are read from the shared slot number,
 * the fake platform's records, the list of forms and the settings file. The bar must be placed
 * before the menu form is created, and expanded before a program button is clicked.
 */
#include "BarFixture.h"
#include "bar/BarStartup.h"
#include "bar/menu.h"
#include "bar/util1.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Menus.h"
#include "programs/ProgramEntry.h"
#include "programs/getexe.h"
#include "setup/form3.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace kestrel;

namespace {

// Acts on the popups and modal windows that open, one step each, as a user would: each step
// waits for its kind of window and then runs.
class User
{
public:
    // Polling from a timer lets the steps run inside the event loop of an open popup or dialog,
    // while the test itself still waits in the call that opened it.
    User()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // Steps run in the order they were queued, whatever their kind: a modal step queued after a
    // popup step waits for that one, even if a dialog is already up. The cast to QMenu is
    // unchecked, so the active popup must really be a menu.
    void onPopup(std::function<void(QMenu*)> step)
    {
        m_steps.push_back([step](QWidget* w) { step(static_cast<QMenu*>(w)); });
        m_kinds.push_back(Kind::Popup);
    }
    void onModal(std::function<void(QWidget*)> step)
    {
        m_steps.push_back(std::move(step));
        m_kinds.push_back(Kind::Modal);
    }
    // Turns true as soon as the last step has been taken from the queue, so it tells that the step
    // was started, not that its checks passed.
    bool done() const { return m_steps.empty(); }

private:
    enum class Kind
    {
        Popup,
        Modal
    };
    void poll()
    {
        if (m_steps.empty())
            return;
        QWidget* w = m_kinds.front() == Kind::Popup ? QApplication::activePopupWidget()
                                                    : QApplication::activeModalWidget();
        // A window gets one step; the next step waits until a different widget is active. The same
        // menu object opened again is skipped too, so a test that opens it twice uses a fresh
        // User.
        if (!w || w == m_last)
            return;
        m_last = w;
        // The step leaves both queues before it runs, so they still match if the step queues more
        // or takes long to return.
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        m_kinds.pop_front();
        step(w);
    }
    QTimer m_timer;
    std::deque<std::function<void(QWidget*)>> m_steps;
    // Parallel to m_steps: the entry at the same position says which kind of window that step
    // waits for, so the two are pushed and popped together.
    std::deque<Kind> m_kinds;
    // A QPointer turns null when its widget is destroyed, so a new window that happens to get the
    // old address is not taken for the one already handled.
    QPointer<QWidget> m_last;
};

// Clicks the middle of the item's rectangle as this menu has laid it out, so the item must belong
// to the menu passed: an entry of the Icons submenu needs the submenu itself, already visible.
void choose(QMenu* menu, forms::Menu* item)
{
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item->action()).center());
}

// Presses the item named so in the open popup (or in a submenu of it) through the
// accessibility interface, as a screen reader does; a popup that the press leaves open is
// closed a moment later, so that the test goes on. Returns whether it was left open.
std::shared_ptr<bool> pressAccessibly(QMenu* popup, const QString& name)
{
    // Shared with the timer callback below, which can run after this function has returned.
    auto leftOpen = std::make_shared<bool>(false);
    // Searches depth first and tests a child before what lies below it. Submenu items are reached
    // through the accessibility tree, so their submenu need not be open. The lambda captures
    // itself by reference in order to recurse and must not outlive this call.
    std::function<QAccessibleInterface*(QAccessibleInterface*)> find =
        [&](QAccessibleInterface* node) -> QAccessibleInterface* {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child)
                continue;
            if (child->text(QAccessible::Name) == name)
                return child;
            if (QAccessibleInterface* below = find(child))
                return below;
        }
        return nullptr;
    };
    QAccessibleInterface* item = find(QAccessible::queryAccessibleInterface(popup));
    EXPECT_NE(item, nullptr) << name.toStdString();
    // A missing item is a recorded failure but does not end the function, so the timer is still
    // set and an open popup cannot hold up the test for good.
    if (item && item->actionInterface()) {
        EXPECT_TRUE(item->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // With the popup as context object the callback is dropped if the popup is destroyed first,
    // and the flag then stays false.
    QTimer::singleShot(1000, popup, [popup, leftOpen] {
        if (popup->isVisible()) {
            *leftOpen = true;
            popup->hide();
        }
    });
    return leftOpen;
}

class PopupMenuTest : public test::BarFixture
{
protected:
    menufrm* menu = nullptr;

    void SetUp() override
    {
        BarFixture::SetUp();
        place();
        barStartupSteps(app).createMenu();
        menu = static_cast<menufrm*>(app.forms.find("menufrm"));
    }
    // Right-clicks the control; the popup that opens is closed with Esc after noting whether
    // Icons could be chosen in it.
    std::optional<bool> rightClick(QWidget* widget, Qt::MouseButton button = Qt::RightButton,
                                   QPoint at = QPoint())
    {
        // Stays empty when no popup opens, so comparing the result with true or false fails in
        // that case too, and std::nullopt can be expected of buttons that open nothing.
        std::optional<bool> iconsEnabled;
        User user;
        user.onPopup([&](QMenu* popup) {
            iconsEnabled = menu->mnu_icons->action()->isEnabled();
            QTest::keyClick(popup, Qt::Key_Escape);
        });
        // A default QPoint makes QTest click the centre of the widget.
        QTest::mouseClick(widget, button, {}, at);
        QCoreApplication::processEvents();
        return iconsEnabled;
    }
    // Button 10 shows and hides the icons, so this must be called while the bar is collapsed; the
    // height check catches a bar that went the other way.
    void expand()
    {
        click(10);
        ASSERT_GT(bar->Height(), shared.BarHeight);
    }
    // Replaces the whole settings file, because WriteOnly truncates it. An entry line has the form
    // Icon_slot=command|icon number|title| with the slot as a number.
    void writeEntries(const QByteArray& lines)
    {
        QFile f(app.settings.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Program Icons]\n" + lines);
    }
};

TEST_F(PopupMenuTest, TheStartUpMakesTheHiddenCarrierOfTheMenu)
{
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(std::count(platform.offTaskbar.begin(), platform.offTaskbar.end(), menu), 1)
        << "should it ever be shown, it stays out of the task lists";
    EXPECT_EQ(menu->Caption(), "Form6");
    EXPECT_EQ(QRectF(menu->Left(), menu->Top(), menu->Width(), menu->Height()),
              QRectF(1665, 2040, 1575, 1080));
    EXPECT_FALSE(menu->mnu_menu->Visible()) << "no menu bar, only the popup";
    QStringList captions;
    // Separators become a dash, so that one comparison covers both the order of the items and the
    // gaps between them.
    for (QAction* a : menu->mnu_menu->subMenu()->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"Setup", "-", "Icons", "-", "Help", "-", "Exit"}));
    QStringList icons;
    for (QAction* a : menu->mnu_icons->subMenu()->actions())
        icons << a->text();
    EXPECT_EQ(icons, (QStringList{"Add Item", "Edit Item"}));
    for (const char* name : {"mnu_spc1", "mnu_spc2", "mnu_spc3", "mnu_addicon", "mnu_editicon"})
        EXPECT_NE(menu->control(name), nullptr) << name;
    EXPECT_FALSE(menu->mnu_icons->Enabled());
}

TEST_F(PopupMenuTest, TheRightButtonOpensItAndPicksTheSlotOfAProgramButton)
{
    expand();
    // The slot is the button's index less 20: button 25 gives slot 5, and button 41 gives slot 21.
    EXPECT_EQ(rightClick(bar->Command3D1(25)), true);
    EXPECT_EQ(shared.ProgramSlot, 5);
    // The gauge beside its percentage label, which is a control of its own.
    EXPECT_EQ(rightClick(bar->Panel3D2, Qt::RightButton, QPoint(2, 4)), true)
        << "the gauge keeps the slot";
    EXPECT_EQ(shared.ProgramSlot, 5);
    // The label and the panel select no slot of their own, so the 5 from button 25 stays and Icons
    // remains enabled.
    EXPECT_EQ(rightClick(bar->Label1), true);
    EXPECT_EQ(rightClick(bar->Panel3D1), true);
    EXPECT_EQ(shared.ProgramSlot, 5);
    EXPECT_EQ(rightClick(bar->Command3D1(41)), true);
    EXPECT_EQ(shared.ProgramSlot, 21);

    // An accessory button leaves no program slot: Icons is shown greyed.
    EXPECT_EQ(rightClick(bar->Command3D1(4)), false);
    // The same subtraction is applied to an accessory button: 4 - 20 = -16, which is no program
    // slot.
    EXPECT_EQ(shared.ProgramSlot, -16);
    EXPECT_EQ(rightClick(bar->Command3D1(16)), false);
    // The panel keeps what the last button left, here that of button 16, so Icons is still greyed.
    EXPECT_EQ(rightClick(bar->Panel3D1), false);

    EXPECT_EQ(rightClick(bar->Panel3D1, Qt::MiddleButton), std::nullopt) << "no popup";
    EXPECT_EQ(rightClick(bar->Panel3D1, Qt::LeftButton), std::nullopt);
}

TEST_F(PopupMenuTest, BeforeAnyProgramButtonIconsCannotBeChosen)
{
    EXPECT_EQ(rightClick(bar->Panel3D1), false);
    EXPECT_EQ(shared.ProgramSlot, 0);
}

TEST_F(PopupMenuTest, SetupOpensTheSetupDialogModelessAtItsDesignPlace)
{
    User user;
    user.onPopup([&](QMenu* popup) { choose(popup, menu->mnu_Setup); });
    QTest::mouseClick(bar->Panel3D1, Qt::RightButton);
    EXPECT_TRUE(user.done());
    auto* dialog = static_cast<Form3*>(app.forms.find("Form3"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_DOUBLE_EQ(dialog->Left(), 2325) << "not centred";
    EXPECT_DOUBLE_EQ(dialog->Top(), 1590);

    // Asked again, the same dialog comes.
    dialog->setLeft(3000);
    User again;
    again.onPopup([&](QMenu* popup) { choose(popup, menu->mnu_Setup); });
    QTest::mouseClick(bar->Panel3D1, Qt::RightButton);
    EXPECT_EQ(app.forms.find("Form3"), dialog);
    EXPECT_DOUBLE_EQ(dialog->Left(), 3000) << "left where it is";
}

TEST_F(PopupMenuTest, HelpOpensTheGuideAtItsContents)
{
    User user;
    user.onPopup([&](QMenu* popup) { choose(popup, menu->mnu_help); });
    QTest::mouseClick(bar->Panel3D1, Qt::RightButton);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(platform.helpShown, 1);
    EXPECT_FALSE(platform.ended);
}

TEST_F(PopupMenuTest, ExitEndsTheProgram)
{
    User user;
    user.onPopup([&](QMenu* popup) { choose(popup, menu->mnu_exit); });
    QTest::mouseClick(bar->Command3D1(12), Qt::RightButton);
    EXPECT_TRUE(user.done());
    EXPECT_TRUE(platform.ended);
    EXPECT_EQ(platform.exitCode, 0);
    EXPECT_TRUE(bar->isUnloaded());
    EXPECT_TRUE(platform.sessionEnds.empty()) << "the session goes on";
}

// A screen reader's Press on an item runs it and closes the popup, as a click does.
TEST_F(PopupMenuTest, PressingAnItemThroughTheAccessibilityInterfaceRunsItOnce)
{
    std::shared_ptr<bool> leftOpen;
    User help;
    help.onPopup([&](QMenu* popup) { leftOpen = pressAccessibly(popup, "Help"); });
    QTest::mouseClick(bar->Panel3D1, Qt::RightButton);
    EXPECT_TRUE(help.done());
    // Guards the readings of the flag: the pointer is null if the step never ran. The later steps
    // assign to the same variable, so done() is checked before each later reading; otherwise an
    // old flag could pass for a new one.
    ASSERT_TRUE(leftOpen);
    EXPECT_FALSE(*leftOpen) << "the popup closes";
    EXPECT_EQ(platform.helpShown, 1) << "and the item runs once";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // An item of the Icons submenu, pressed while the submenu is not open.
    writeEntries("Icon_5=/opt/ed/ed -R|2|ED|\n");
    expand();
    QString filled;
    User edit;
    edit.onPopup([&](QMenu* popup) { leftOpen = pressAccessibly(popup, "Edit Item"); });
    edit.onModal([&](QWidget* modal) {
        auto* form = qobject_cast<Form4*>(modal);
        ASSERT_NE(form, nullptr);
        filled = form->Text1->Text();
        QTest::mouseClick(form->Command3D1, Qt::LeftButton);
    });
    QTest::mouseClick(bar->Command3D1(25), Qt::RightButton);
    EXPECT_TRUE(edit.done());
    EXPECT_FALSE(*leftOpen);
    EXPECT_EQ(filled, "ED") << "the dialog was filled in for the slot";

    User exit;
    exit.onPopup([&](QMenu* popup) { leftOpen = pressAccessibly(popup, "Exit"); });
    QTest::mouseClick(bar->Panel3D1, Qt::RightButton);
    EXPECT_TRUE(exit.done());
    EXPECT_FALSE(*leftOpen);
    EXPECT_TRUE(platform.ended);
}

TEST_F(PopupMenuTest, AddItemOpensTheDialogEmptyForTheSlotThenCollapsesTheBar)
{
    // Slot 5 already has an entry, so the default texts found in the dialog prove that Add Item
    // does not load it as Edit Item does.
    writeEntries("Icon_5=/opt/ed/ed -R|2|ED|\n");
    expand();
    User user;
    user.onPopup([&](QMenu* popup) {
        choose(popup, menu->mnu_icons);
        // The submenu may open with a delay, and its items cannot be clicked before it is visible.
        // A failed ASSERT leaves just this lambda, not the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->mnu_icons->subMenu()->isVisible(); }));
        choose(menu->mnu_icons->subMenu(), menu->mnu_addicon);
    });
    user.onModal([&](QWidget* modal) {
        auto* form = qobject_cast<Form4*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(shared.ProgramSlot, 5);
        EXPECT_EQ(form->Text1->Text(), "Title") << "empty for adding";
        EXPECT_EQ(form->Text2->Text(), "Parameters");
        EXPECT_GT(bar->Height(), shared.BarHeight) << "still expanded while it is open";
        QTest::mouseClick(form->Command3D1, Qt::LeftButton);
    });
    QTest::mouseClick(bar->Command3D1(25), Qt::RightButton);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(bar->Height(), shared.BarHeight);
    // Slot 0 counts as none, so a right-click on the panel after this would show Icons greyed
    // again.
    EXPECT_EQ(shared.ProgramSlot, 0);
}

TEST_F(PopupMenuTest, EditItemFillsTheDialogFromTheSlotAndTheBarStaysAtTheBottom)
{
    writeEntries("Icon_5=/opt/ed/ed -R|2|ED|\n");
    click(11);
    ASSERT_TRUE(bar->AtBottom());
    expand();
    // At the bottom the lower edge is the fixed one: when the height shrinks, Top has to grow by
    // the same amount.
    const double bottom = bar->Top() + bar->Height();
    User user;
    user.onPopup([&](QMenu* popup) {
        choose(popup, menu->mnu_icons);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->mnu_icons->subMenu()->isVisible(); }));
        choose(menu->mnu_icons->subMenu(), menu->mnu_editicon);
    });
    user.onModal([&](QWidget* modal) {
        auto* form = qobject_cast<Form4*>(modal);
        ASSERT_NE(form, nullptr);
        // The entry is split at the bars: ED is the title and 2 the icon number, while the part of
        // the command after the program, -R, becomes the parameters.
        EXPECT_EQ(form->Text1->Text(), "ED");
        EXPECT_EQ(form->Text2->Text(), "-R");
        EXPECT_EQ(form->ChosenIconNumber, 2);
        QTest::mouseClick(form->CmdRun, Qt::LeftButton);
    });
    QTest::mouseClick(bar->Command3D1(25), Qt::RightButton);
    EXPECT_TRUE(user.done());
    EXPECT_EQ(bar->Height(), shared.BarHeight);
    EXPECT_DOUBLE_EQ(bar->Top() + bar->Height(), bottom) << "collapsed towards the bottom edge";
    // Nothing was edited in the dialog, so the entry has to read back unchanged.
    EXPECT_EQ(app.settings.ReadSetting(kProgramIconsSection, "Icon_5", ""), "/opt/ed/ed -R|2|ED|");
}

TEST_F(PopupMenuTest, TheIconsItemsDoNothingWithoutAProgramSlot)
{
    expand();
    const double height = bar->Height();
    User user;
    user.onModal([&](QWidget*) { ADD_FAILURE() << "no dialog may open"; });
    // 0 means no slot, negative values come from buttons below 20, and 22 is one past the slot of
    // button 41. The handlers are called directly, since items under a greyed Icons cannot be
    // clicked in the popup.
    for (const int slot : {0, -16, -3, 22}) {
        shared.ProgramSlot = slot;
        menu->mnu_addicon_Click();
        menu->mnu_editicon_Click();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.forms.exists("Form4"));
    EXPECT_EQ(bar->Height(), height) << "nothing happened to the bar";
}

} // namespace
