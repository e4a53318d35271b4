#pragma once

#include "FakePlatform.h"
#include "Windows.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/forms/ThreeD.h"

#include <QTest>

#include <gtest/gtest.h>

namespace kestrel::test {

// A fresh program around the bar: the fake platform, the shared values, and the bar created
// as the start-up sequence creates it (its load has run). Every window goes after the test.
class BarFixture : public ::testing::Test
{
protected:
    FakePlatform platform;
    Shared shared;
    App app{platform, shared};
    Form1* bar = nullptr;

    void SetUp() override { bar = app.forms.load<Form1>(app); }
    void TearDown() override { destroyAllWindows(); }

    // The bar as the start-up sequence leaves it: placed, topmost and shown.
    void place()
    {
        PlaceForm(app, *bar);
        MakeTopmost(app, *bar);
    }
    void click(int index) { QTest::mouseClick(bar->Command3D1(index), Qt::LeftButton); }
};

} // namespace kestrel::test
