/*
 * Drives the help window over the guide in the resources, through its public calls and through its
 * child widgets, which are found by object name. Each fixture test starts with a window at the
 * contents page, and the teardown closes it and has it destroyed, so that no state passes to the
 * next test. Mouse and key events are sent straight to the widgets, without waiting for an event
 * loop. The topics, anchors and search words are those of the shipped pages, so editing the guide
 * can change what these tests find.
 */
#include "help/HelpViewer.h"

#include "HelpTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

using kestrel::HelpIndex;
using kestrel::HelpViewer;

namespace {

// The position is in the widget's own coordinates. For a list or a browser the widget must be the
// viewport, which is what receives the mouse events of a scroll area.
void leftClick(QWidget* w, QPoint pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // On a release the button no longer counts among those held down, hence NoButton where the
    // press has LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, w->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Clicks with the mouse on the first link of the page whose target is `href`.
bool clickLink(QTextBrowser* browser, const QString& href)
{
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // The target is compared as the page spells it, not as a resolved URL.
            if (!f.charFormat().isAnchor() || f.charFormat().anchorHref() != href)
                continue;
            QTextCursor c(browser->document());
            // Aims at the middle of the link, so that the click does not land on its edge: a link
            // at position 40 with 10 characters is clicked at 45.
            c.setPosition(f.position() + f.length() / 2);
            browser->setTextCursor(c);
            // Has to come before cursorRect(), which gives viewport coordinates and so changes
            // with scrolling.
            browser->ensureCursorVisible();
            leftClick(browser->viewport(), browser->cursorRect(c).center());
            return true;
        }
    }
    return false;
}

int openViewers()
{
    int n = 0;
    // Hidden windows are listed as well, so a viewer that was closed but not yet destroyed still
    // counts.
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<HelpViewer*>(w) != nullptr;
    return n;
}

class HelpViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_viewer = HelpViewer::showContents();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use both
        // pointers unchecked.
        ASSERT_NE(m_viewer, nullptr);
        m_browser = m_viewer->findChild<QTextBrowser*>("helpBrowser");
        ASSERT_NE(m_browser, nullptr);
    }

    void TearDown() override
    {
        // Asks for the current window instead of using m_viewer, which a test may have closed and
        // replaced by another.
        if (HelpViewer* v = HelpViewer::instance())
            v->close();
        // The closed window is destroyed by a deferred delete event. No event loop runs between
        // the tests, so the event is delivered by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPushButton* button(const char* name) { return m_viewer->findChild<QPushButton*>(name); }

    // Neither pointer owns anything: once the window is closed and destroyed, both are dangling.
    HelpViewer* m_viewer = nullptr;
    QTextBrowser* m_browser = nullptr;
};

TEST_F(HelpViewerTest, ShowContentsOpensOneWindowAtTheContentsPage)
{
    EXPECT_TRUE(m_viewer->isVisible());
    EXPECT_EQ(m_viewer->windowTitle(), "Kestrel Help");
    EXPECT_EQ(m_viewer->currentTopic(), "index.html");
    EXPECT_EQ(m_viewer->currentSource(), QUrl("qrc:/help/index.html"));
    EXPECT_GE(m_viewer->width(), 640);
    EXPECT_GE(m_viewer->height(), 480);

    // Moves away from the contents first, in the side tabs and in the page, so that showContents()
    // has something to bring back.
    m_viewer->search("alarm");
    m_viewer->showTopic("alarm.html");
    ASSERT_EQ(m_viewer->currentTopic(), "alarm.html");
    // The same pointer means that the open window was used again.
    EXPECT_EQ(HelpViewer::showContents(), m_viewer);
    EXPECT_EQ(m_viewer->currentTopic(), "index.html");
    EXPECT_EQ(m_viewer->findChild<QTabWidget*>("helpTabs")->currentIndex(), 0);
    EXPECT_EQ(openViewers(), 1);
    EXPECT_TRUE(m_browser->toPlainText().contains("Getting started"));
}

TEST_F(HelpViewerTest, ClosingDestroysTheWindowAndTheNextCallMakesANewOne)
{
    // A QPointer turns null when its object is destroyed; m_viewer would keep the old address and
    // show nothing.
    QPointer<HelpViewer> old = m_viewer;
    m_viewer->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(HelpViewer::instance(), nullptr);
    EXPECT_EQ(openViewers(), 0);

    // m_viewer is not updated; the teardown reaches this window through instance().
    HelpViewer* again = HelpViewer::showContents();
    EXPECT_EQ(HelpViewer::instance(), again);
    EXPECT_EQ(again->currentTopic(), "index.html");
    EXPECT_EQ(openViewers(), 1);
}

TEST_F(HelpViewerTest, ContentsListsEveryTopicByTitleAndOpensIt)
{
    const HelpIndex index(":/help");
    const auto entries = m_viewer->contentsEntries();
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(entries.size(), index.topics().size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].file, index.topics()[i].file);
        EXPECT_EQ(entries[i].title, index.topics()[i].title);
    }
    EXPECT_EQ(entries.first().file, "index.html");

    auto* list = m_viewer->findChild<QListWidget*>("contentsList");
    ASSERT_NE(list, nullptr);
    // The last row is the one most likely to be out of view, so it also needs the scrolling below
    // before its rectangle can be clicked.
    const int row = int(entries.size()) - 1;
    list->scrollToItem(list->item(row));
    leftClick(list->viewport(), list->visualItemRect(list->item(row)).center());
    EXPECT_EQ(m_viewer->currentTopic(), entries.last().file);
    // The click must leave the list on the row of the page shown.
    EXPECT_EQ(list->currentRow(), row);
}

TEST_F(HelpViewerTest, FollowingALinkThenBackAndForward)
{
    ASSERT_TRUE(clickLink(m_browser, "alarm.html"));
    EXPECT_EQ(m_viewer->currentTopic(), "alarm.html");
    ASSERT_TRUE(button("backButton")->isEnabled());
    // A newly followed link has nothing ahead of it in the history; forward becomes available only
    // after going back.
    EXPECT_FALSE(button("forwardButton")->isEnabled());

    button("backButton")->click();
    EXPECT_EQ(m_viewer->currentTopic(), "index.html");
    ASSERT_TRUE(button("forwardButton")->isEnabled());

    button("forwardButton")->click();
    EXPECT_EQ(m_viewer->currentTopic(), "alarm.html");

    button("contentsButton")->click();
    EXPECT_EQ(m_viewer->currentTopic(), "index.html");
}

TEST_F(HelpViewerTest, LinkToAnAnchorScrollsToIt)
{
    m_viewer->showTopic("files.html");
    // The page starts at its top, so a value above 0 afterwards can only come from the jump to the
    // anchor.
    ASSERT_EQ(m_browser->verticalScrollBar()->value(), 0);
    m_viewer->showTopic("files.html#ports");
    EXPECT_EQ(m_viewer->currentSource().fragment(), "ports");
    EXPECT_GT(m_browser->verticalScrollBar()->value(), 0);
}

TEST_F(HelpViewerTest, UnknownTopicKeepsThePage)
{
    m_viewer->showTopic("bar.html");
    m_viewer->showTopic("no-such-page.html");
    EXPECT_EQ(m_viewer->currentTopic(), "bar.html");
    // The status line has to name the page that was asked for, as the page on show does not
    // change.
    EXPECT_TRUE(m_viewer->statusText().contains("no-such-page.html"));
}

class ExternalLink : public HelpViewerTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ExternalLink, IsNotFollowedInsideTheViewer)
{
    const QUrl url(QString::fromLatin1(GetParam()));
    m_viewer->showTopic("bar.html");
    // Collects each report, so the comparison below also fails if a link is reported twice.
    QList<QUrl> reported;
    QObject::connect(m_viewer, &HelpViewer::externalLinkActivated,
                     [&reported](const QUrl& u) { reported << u; });

    emit m_browser->anchorClicked(url); // what a click on such a link does
    EXPECT_EQ(m_viewer->currentTopic(), "bar.html");
    EXPECT_EQ(reported, QList<QUrl>{url});
    EXPECT_TRUE(m_viewer->statusText().contains(url.toString()));

    m_browser->setSource(url); // nor can anything else load it
    EXPECT_EQ(m_viewer->currentTopic(), "bar.html");
    // Looks at the text as well as the topic name, since the browser could have been emptied while
    // the name stayed.
    EXPECT_TRUE(m_browser->toPlainText().contains("The first row"));
}

INSTANTIATE_TEST_SUITE_P(Schemes, ExternalLink,
                         ::testing::Values("https://example.org/kestrel.html",
                                           "http://example.org/", "mailto:someone@example.org"));

TEST_F(HelpViewerTest, SearchForAWordListsItsTopicNotAnUnrelatedOne)
{
    m_viewer->search("ATDT");
    EXPECT_TRUE(m_viewer->searchResults().contains("dialer.html"));
    // Each word is checked against the other's topic, so a search that returned every page would
    // fail.
    EXPECT_FALSE(m_viewer->searchResults().contains("alarm.html"));

    m_viewer->search("snooze");
    EXPECT_TRUE(m_viewer->searchResults().contains("alarm.html"));
    EXPECT_FALSE(m_viewer->searchResults().contains("dialer.html"));

    // Typing into the field searches as well, without regard to case.
    auto* field = m_viewer->findChild<QLineEdit*>("searchField");
    ASSERT_NE(field, nullptr);
    // search() is not called here: the change of text alone must bring the results.
    field->setText("atdt");
    EXPECT_TRUE(m_viewer->searchResults().contains("dialer.html"));
    auto* hits = m_viewer->findChild<QListWidget*>("searchResults");
    // The visible list and searchResults() must agree in length after a search from the field too.
    ASSERT_EQ(hits->count(), m_viewer->searchResults().size());
}

TEST_F(HelpViewerTest, MultiWordSearchNeedsEveryWord)
{
    m_viewer->search("snooze");
    const QStringList snooze = m_viewer->searchResults();
    m_viewer->search("modem");
    const QStringList modem = m_viewer->searchResults();
    m_viewer->search("Snooze MODEM");
    const QStringList both = m_viewer->searchResults();

    // Both words must have their page first; otherwise its absence from the combined result would
    // prove nothing.
    ASSERT_TRUE(snooze.contains("alarm.html"));
    ASSERT_TRUE(modem.contains("dialer.html"));
    EXPECT_FALSE(both.contains("alarm.html"));
    EXPECT_FALSE(both.contains("dialer.html"));
    // The combined result may be empty or not, but a page in it has to be in both single results.
    for (const QString& f : both)
        EXPECT_TRUE(snooze.contains(f) && modem.contains(f)) << f.toStdString();

    // The first word has hits of its own, as shown above, so the empty result is due to the
    // second.
    m_viewer->search("snooze zzznotaword");
    EXPECT_TRUE(m_viewer->searchResults().isEmpty());
    // The rows of the earlier search must be gone from the list widget as well.
    EXPECT_EQ(m_viewer->findChild<QListWidget*>("searchResults")->count(), 0);
}

TEST_F(HelpViewerTest, EnterOpensTheFirstHitWithTheWordSelected)
{
    m_viewer->search("backaup");
    // first() needs a list that is not empty, so the test stops here without a hit.
    ASSERT_FALSE(m_viewer->searchResults().isEmpty());
    auto* field = m_viewer->findChild<QLineEdit*>("searchField");
    // Sent to the field directly, so the test does not depend on which window has the keyboard
    // focus.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(m_viewer->currentTopic(), m_viewer->searchResults().first());
    // The selection keeps the letter case of the page, so it is lowered before the comparison.
    EXPECT_EQ(m_browser->textCursor().selectedText().toLower(), "backaup");
}

TEST_F(HelpViewerTest, ControlsCarryObjectAndAccessibleNames)
{
    for (const char* name :
         {"helpBrowser", "contentsList", "searchField", "searchResults", "searchStatus",
          "backButton", "forwardButton", "contentsButton", "statusLabel", "helpTabs"}) {
        // Looked up as a plain QWidget so that one loop covers the browser, lists, buttons and
        // labels alike.
        auto* w = m_viewer->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr) << name;
        // The accessible name is what a screen reader announces; the object name is only for
        // lookups in code.
        EXPECT_FALSE(w->accessibleName().isEmpty()) << name;
    }
}

} // namespace
