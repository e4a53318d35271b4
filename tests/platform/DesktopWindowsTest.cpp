#include "Waits.h"
#include "Windows.h"
#include "platform/linux/LinuxPlatform.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QPixmapCache>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// Without an X server (the tests run offscreen) the program's own windows are answered by Qt.
class OwnWindows : public ::testing::Test
{
protected:
    LinuxPlatform platform;
    void TearDown() override { test::destroyAllWindows(); }
};

TEST_F(OwnWindows, TheActiveWindowItsOwnerAndTheirTitlesComeFromQt)
{
    auto* main = new QWidget;
    main->setWindowTitle(QStringLiteral("Main window"));
    main->show();
    auto* dialog = new QDialog(main);
    dialog->setWindowTitle(QStringLiteral("Open File"));
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    const WindowHandle active = platform.activeWindow();
    EXPECT_EQ(active, dialog->internalWinId());
    EXPECT_EQ(platform.windowText(active), "Open File");
    const WindowHandle owner = platform.parentWindow(active);
    EXPECT_EQ(owner, main->internalWinId());
    EXPECT_EQ(platform.windowText(owner), "Main window");
    EXPECT_EQ(platform.parentWindow(owner), 0u);
}

TEST_F(OwnWindows, UnknownWindowsHaveNoTitleAndNoOwner)
{
    auto* untitled = new QWidget;
    untitled->show();
    EXPECT_EQ(platform.windowText(untitled->internalWinId()), "");
    EXPECT_EQ(platform.windowText(0), "");
    EXPECT_EQ(platform.windowText(0x7fff1234), "");
    EXPECT_EQ(platform.parentWindow(0x7fff1234), 0u);
    EXPECT_EQ(platform.parentWindow(0), 0u);
}

// The cached pixmaps go once, a moment after the first request, however often it was asked.
TEST_F(OwnWindows, FreedMemoryIsGivenBackOnceFromTheEventLoop)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QString key = QStringLiteral("kestrel-test");
    ASSERT_TRUE(QPixmapCache::insert(key, pixmap));
    platform.releaseFreedMemory();
    platform.releaseFreedMemory();
    QPixmap found;
    QCoreApplication::processEvents();
    EXPECT_TRUE(QPixmapCache::find(key, &found)) << "a closed window is not destroyed yet";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QPixmapCache::find(key, &found); }, 5000));
    ASSERT_TRUE(QPixmapCache::insert(key, pixmap));
    // A second release for the second request would come at most one delay after the first.
    ASSERT_TRUE(test::waitTicks(400));
    EXPECT_TRUE(QPixmapCache::find(key, &found)) << "one request, one release";
    platform.releaseFreedMemory();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QPixmapCache::find(key, &found); }, 5000))
        << "a later request releases again";
}

} // namespace
