#pragma once

#include "AppFixture.h"
#include "bar/util1.h"
#include "foundation/Placement.h"
#include "platform/forms/ThreeD.h"

#include <QTest>

namespace kestrel::test {

// A fresh program around the bar, created as the start-up sequence creates it (its load has
// run).
class BarFixture : public AppFixture
{
protected:
    Form1* bar = nullptr;

    void SetUp() override { bar = app.forms.load<Form1>(app); }

    // The bar as the start-up sequence leaves it: placed, topmost and shown.
    void place()
    {
        PlaceForm(app, *bar);
        MakeTopmost(app, *bar);
    }
    void click(int index) { QTest::mouseClick(bar->Command3D1(index), Qt::LeftButton); }
};

} // namespace kestrel::test
