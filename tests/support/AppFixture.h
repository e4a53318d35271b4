#pragma once

#include "FakePlatform.h"
#include "Windows.h"
#include "foundation/App.h"

#include <gtest/gtest.h>

namespace kestrel::test {

// A fresh program for a window test: the fake platform, fresh shared values and the app that
// ties them together. Every window a test opened goes after it.
class AppFixture : public ::testing::Test
{
protected:
    FakePlatform platform;
    Shared shared;
    App app{platform, shared};

    void TearDown() override { destroyAllWindows(); }
};

} // namespace kestrel::test
