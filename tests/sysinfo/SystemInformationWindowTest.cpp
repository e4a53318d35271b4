/*
 * Opens the about window against a fake platform and checks its layout, its captions and the
 * figures it shows. The fixture seeds a version text and the free space of "/", and a test changes
 * the fake's readings before calling open(), because the captions are expected to reflect what the
 * platform held at that moment. To see new readings, the previous window has to be closed or
 * destroyed first. The later tests follow the drive line from the program directory to its volume
 * and on to the fitted label.
 */
#include "AppFixture.h"
#include "FakePlatform.h"
#include "foundation/App.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Frames.h"
#include "platform/forms/ThreeD.h"
#include "sysinfo/aboutfor.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

class SystemInformationWindowTest : public test::AppFixture
{
protected:
    void SetUp() override
    {
        shared.VersionText = QStringLiteral("Kestrel v1.3");
        // The default reading for "/": tests that leave it alone expect 123.4568 MB on the drive
        // line.
        platform.volumeSpaces[QStringLiteral("/")] = 123456789;
    }

    Aboutfrm* open() { return showAboutWindow(app); }
};

TEST_F(SystemInformationWindowTest, LooksAsDesignedAndIsCentred)
{
    Aboutfrm* w = open();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->tag(), "NoSize");
    EXPECT_EQ(w->borderStyle(), forms::Form::BorderStyle::None);
    EXPECT_FALSE(w->hasCaptionBar());
    EXPECT_EQ(w->BackColor(), QColor(192, 0, 0));
    EXPECT_DOUBLE_EQ(w->Width(), 5115);
    EXPECT_DOUBLE_EQ(w->Height(), 3750);
    // For a 9600 by 7200 area this gives Left 2242.5 and Top 1725. Dividing by 2.0 keeps the half
    // that integer division of 5115 would lose.
    EXPECT_DOUBLE_EQ(w->Left(), 9600 / 2 - 5115 / 2.0);
    EXPECT_DOUBLE_EQ(w->Top(), 7200 / 2 - 3750 / 2.0);

    const struct
    {
        const char* name;
        QRectF twips;
        // Object name of the expected parent widget; the rectangle is relative to that container,
        // so a control moved to another parent needs new coordinates too.
        const char* container;
    } controls[] = {
        // Ending at the window's lower edge, not 3 px past it.
        {"Panel3D1", {30, 0, 5055, 3750}, "Aboutfrm.client"},
        {"Panel3D2", {210, 210, 2955, 540}, "Panel3D1"},
        // A pixel lower, inside the panel's inner bevel.
        {"Frame3D1", {3255, 120, 1590, 855}, "Panel3D1"},
        {"Command3D1", {105, 420, 1380, 330}, "Frame3D1"},
        {"Picture1", {1260, 1680, 2325, 540}, "Panel3D1"},
        {"Label6(0)", {630, 2415, 1305, 195}, "Panel3D1"},
        {"Label6(1)", {2505, 2415, 1125, 195}, "Panel3D1"},
        {"Panel3D3(0)", {525, 2625, 1590, 210}, "Panel3D1"},
        {"Panel3D3(2)", {2310, 2625, 1590, 210}, "Aboutfrm.client"},
        {"Label6(3)", {555, 2940, 1485, 195}, "Panel3D1"},
        {"Label6(4)", {2520, 2940, 1125, 195}, "Panel3D1"},
        {"Panel3D3(1)", {525, 3150, 1590, 210}, "Panel3D1"},
        {"Panel3D3(3)", {2310, 3150, 1590, 210}, "Panel3D1"},
    };
    for (const auto& c : controls) {
        forms::Control* control = w->control(QString::fromLatin1(c.name));
        // Stops the test here, since the lines below dereference the pointer.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        EXPECT_EQ(control->widget()->parentWidget()->objectName(), QString::fromLatin1(c.container))
            << c.name;
    }
    EXPECT_EQ(w->Label6(0)->Caption(), "Free Resouces");
    EXPECT_EQ(w->Label6(1)->Caption(), "Free Memory");
    EXPECT_EQ(w->Label6(3)->Caption(), "Windows Version");
    EXPECT_EQ(w->Label6(4)->Caption(), "DOS Version");
    EXPECT_EQ(w->Frame3D1->Caption(), "About...");
    EXPECT_EQ(w->Command3D1->Caption(), "OK");
    EXPECT_EQ(w->Panel3D2->Caption(), "Kestrel v1.3");
    EXPECT_EQ(w->Line1->BorderWidth(), 3);
    EXPECT_EQ(w->Panel3D3(0)->floodColor(), QColor(128, 255, 128));

    // The memory panel lies on the window itself, in front of the background panel.
    QWidget* client = w->client();
    // Qt paints later siblings over earlier ones, so a higher index means in front. Both panels
    // share the client as parent and the background panel covers the area of the memory panel,
    // which would be hidden if the order were reversed. isVisible() alone would not notice that,
    // as it ignores overlapping siblings.
    EXPECT_GT(client->children().indexOf(w->Panel3D3(2)), client->children().indexOf(w->Panel3D1));
    EXPECT_TRUE(w->Panel3D3(2)->isVisible());

    // The publisher label of the splash.
    QStringList publisher;
    // Collects the captions in child order, so the comparison below fixes the order of the labels
    // as well as their text.
    for (QObject* o : w->Picture1->children())
        if (auto* label = qobject_cast<forms::Label*>(o))
            publisher << label->Caption();
    EXPECT_EQ(publisher, (QStringList{"by", "Kestrel", "Desktop Tools"}));
}

TEST_F(SystemInformationWindowTest, TheFiguresComeFromThePlatform)
{
    const struct
    {
        QVersionNumber kernel;
        QVersionNumber windowSystem;
        std::int64_t memory;
        std::int64_t freeBytes;
        int resources;
        const char* dos;
        const char* windows;
        const char* memoryText;
        const char* drive;
    } cases[] = {
        {{6, 1, 0},
         {1, 21, 1},
         1000000,
         123456789,
         73,
         "6.01",
         "1.21",
         "976 KB",
         "Drive: / has 123.4568 MB Free"},
        {{5, 15, 146},
         {6, 4, 2},
         std::int64_t(16) << 30,
         20'000'000'000'000,
         5,
         "5.15",
         "6.04",
         "16777216 KB",
         "Drive: / has 20000000 MB Free"},
        {{}, {}, -1, 0, 0, "0.00", "0.00", "0 KB", "Drive: / has 0 MB Free"},
    };
    // Each round sets all readings, opens the window and closes it again. The last row stands for
    // a platform that knows nothing: null versions, memory of -1 and no free bytes must still give
    // well-formed zeros.
    for (const auto& c : cases) {
        platform.kernel = c.kernel;
        platform.windowSystem = c.windowSystem;
        platform.availableMemory = c.memory;
        platform.volumeSpaces[QStringLiteral("/")] = c.freeBytes;
        platform.resourceReadings = {c.resources};
        Aboutfrm* w = open();
        // The kernel release goes under "DOS Version" and the window system's release under
        // "Windows Version". In the second row kernel 5.15.146 shows as 5.15 and window system
        // 6.4.2 as 6.04.
        EXPECT_EQ(w->Label6(5)->Caption(), QString::fromLatin1(c.dos)) << "DOS Version";
        EXPECT_EQ(w->Label6(6)->Caption(), QString::fromLatin1(c.windows)) << "Windows Version";
        EXPECT_EQ(w->Label6(2)->Caption(), QString::fromLatin1(c.memoryText)) << "Free Memory";
        EXPECT_EQ(w->Label7->Caption(), QString::fromLatin1(c.drive));
        EXPECT_EQ(w->Panel3D3(0)->FloodPercent(), c.resources) << "the free share";
        // The next opening reads everything anew.
        QTest::mouseClick(w->Command3D1, Qt::LeftButton);
        EXPECT_FALSE(app.forms.exists("Aboutfrm"));
        // No event loop runs here, so a deletion posted by the click has to be delivered by hand
        // before the next round opens its window. From here on w must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SystemInformationWindowTest, TheDriveLineNamesTheVolumeOfTheProgramDirectory)
{
    // A second volume that holds the program directory, mounted deeper than "/", so the longer
    // mount point has to win.
    platform.volumes << Volume{platform.root.path(), "scratch", "tmpfs", false};
    platform.volumeSpaces[platform.root.path()] = 2'500'000;
    Aboutfrm* w = open();
    // Exactly one space query is made, and it passes the program directory itself, while the
    // caption names the mount point.
    EXPECT_EQ(platform.volumeQueries, std::vector<QString>{platform.programDir});
    EXPECT_EQ(w->Label7->Caption(), "Drive: " + platform.root.path() + " has 2.5 MB Free");
}

TEST_F(SystemInformationWindowTest, AFailingSpaceQueryShowsNoneForTheVolumeThatHoldsTheProgram)
{
    // Also drops the entry for "/" made in SetUp, so no volume has a reading left. The name comes
    // from the volume list and therefore survives the failed query.
    platform.volumeSpaces.clear();
    platform.volumes << Volume{platform.root.path(), "scratch", "tmpfs", false};
    EXPECT_EQ(open()->Label7->Caption(), "Drive: " + platform.root.path() + " has 0 MB Free");
}

TEST_F(SystemInformationWindowTest, TheFiguresSitCentredInTheirPanelsAndAreNotCut)
{
    // Gives a long figure, 67108864 KB, to test the width of the memory panel.
    platform.availableMemory = std::int64_t(64) << 30;
    Aboutfrm* w = open();
    for (int i : {2, 5, 6}) {
        forms::Label* l = w->Label6(i);
        QWidget* panel = l->parentWidget();
        const QRect text = l->geometry();
        // Two pixels of tolerance absorb the rounding of centres and text widths.
        EXPECT_NEAR(text.center().x(), panel->rect().center().x(), 2) << i;
        // The label must be at least as wide as its text in its own font; staying inside the panel
        // would not by itself show that nothing is cut.
        EXPECT_GE(text.width(), l->fontMetrics().horizontalAdvance(l->Caption())) << i;
        EXPECT_TRUE(panel->rect().contains(text)) << i;
    }
    forms::Label* line = w->Label7;
    EXPECT_TRUE(w->Panel3D1->rect().contains(line->geometry()));
}

TEST_F(SystemInformationWindowTest, ALongMountPointIsShortenedAndTheFigureShownWhole)
{
    // Long enough not to fit, with a recognisable start and end so that the checks below can tell
    // which part was left out.
    const QString mount =
        QStringLiteral("/media/kestrel-user/Backup Volume of the whole family 2026");
    platform.programDir = mount + QStringLiteral("/kestrel");
    platform.volumes << Volume{mount, "sdb1", "ext4", true};
    // 1234567.890123 MB, which seven significant digits turn into 1234568.
    platform.volumeSpaces[mount] = 1234567890123LL;
    Aboutfrm* w = open();
    const QString line = w->Label7->Caption();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Drive: /media/"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral("2026 has 1234568 MB Free"))) << line.toStdString();
    // This is the code point of the ellipsis character, unrelated to the 2026 that ends the mount
    // point's name.
    EXPECT_TRUE(line.contains(QChar(0x2026))) << "shortened in the middle of the mount point";
    EXPECT_TRUE(w->Panel3D1->insideRect().contains(w->Label7->geometry()))
        << "inside the panel's bevels";
    // The caption already holds the shortened text, so it has to fit the label completely.
    EXPECT_GE(w->Label7->width(), w->Label7->fontMetrics().horizontalAdvance(line));

    // A short one is shown as it stands.
    test::destroyAllWindows();
    // Lies outside the long mount point, so "/" is the volume again, with the space set in SetUp.
    platform.programDir = QStringLiteral("/kestrel");
    EXPECT_EQ(open()->Label7->Caption(), "Drive: / has 123.4568 MB Free");
}

} // namespace
