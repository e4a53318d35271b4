#pragma once

#include "FakePlatform.h"
#include "Windows.h"
#include "platform/forms/Form.h"

#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kestrel::test {

// A form of the toolkit for its own tests: it records the form events it gets, and lets a
// test decide whether an unloading is cancelled.
class ToolkitTestForm : public forms::Form
{
public:
    explicit ToolkitTestForm(Platform& platform, const QString& name = QStringLiteral("TestForm"))
        : Form(platform, name)
    {
        setWindowStyle(BorderStyle::FixedSingle, false);
        Move(1500, 1500, 6000, 4500);
    }

    QStringList events;
    // What Form_QueryUnload and Form_Unload answer.
    int cancelInQueryUnload = 0;
    int cancelInUnload = 0;
    std::function<void()> onActivate;
    double mouseX = -1;
    double mouseY = -1;

    using Form::nonClientMargins;

protected:
    void Form_Load() override { events << QStringLiteral("Load"); }
    void Form_Activate() override
    {
        events << QStringLiteral("Activate");
        if (onActivate)
            onActivate();
    }
    void Form_Deactivate() override { events << QStringLiteral("Deactivate"); }
    void Form_MouseMove(int, int, double x, double y) override
    {
        mouseX = x;
        mouseY = y;
        events << QStringLiteral("MouseMove");
    }
    void Form_Click() override { events << QStringLiteral("Click"); }
    void Form_QueryUnload(int& cancel, int mode) override
    {
        events << QStringLiteral("QueryUnload:%1").arg(mode);
        cancel = cancelInQueryUnload;
    }
    void Form_Unload(int& cancel) override
    {
        events << QStringLiteral("Unload");
        cancel = cancelInUnload;
    }
};

class ToolkitTest : public ::testing::Test
{
protected:
    FakePlatform platform;
    void TearDown() override { destroyAllWindows(); }

    // Shows the form and waits until it is the active window.
    static void showActive(forms::Form* form)
    {
        form->showModeless();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
};

} // namespace kestrel::test
