/*
 * Checks how help pages in a folder are ordered, titled and searched, and how their HTML is turned
 * into plain text, titles and links. The folder tests write a small set of pages into a temporary
 * folder before each test and build a new index from it. The expected results depend on the exact
 * words and links of those pages, so a change to one page can alter several search cases. The
 * remaining tests pass HTML straight to the static functions and need no folder.
 */
#include "help/HelpIndex.h"

#include "HelpTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kestrel::HelpIndex;

namespace {

// Each page built here carries "hiddenword" in its keywords and "color" in its style sheet, so a
// search that looked into the head would find all of them.
QString page(const QString& title, const QString& body)
{
    return "<html><head><title>" + title +
           "</title>"
           "<meta name=\"keywords\" content=\"hiddenword\">"
           "<style>p { color: red }</style></head><body>" +
           body + "</body></html>";
}

// A small folder of pages with known words, links and one page that nothing links to.
class SyntheticHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Links to b.html before a.html, against the alphabet, and to b.html twice, which shows
        // that the order comes from the links and that a repeat adds no second entry.
        write("index.html", page("Start", "<p>Welcome.</p><a href=\"b.html\">B</a> "
                                          "<a href='a.html#x'>A</a> <a href=\"b.html\">again</a>"));
        // "Dialog" holds "log" inside a word, so the search for "log" must pass this page by.
        write("a.html", page("Alarm clock", "<p><a name=\"x\">Snooze</a> the bell.</p>"
                                            "<p>Dialog boxes.</p><a href=\"c.html\">C</a>"));
        // Has "alarm" in its text where a.html has it in its title, for the ranking case. Its web
        // link ends in a page name that is not in the folder.
        write("b.html", page("Backups", "<p>Logs are kept; the alarm is elsewhere.</p>"
                                        "<p>Snooze? Never.</p><p>Smith &amp; Co &lt;tag&gt;</p>"
                                        "<a href=\"https://example.org/d.html\">web</a>"));
        // Without a break between the list items the text would read "Loggingin".
        write("c.html", page("Calendar", "<ul><li>Logging</li><li>in</li></ul>"));
        write("orphan.html", page("Orphan", "<p>Nobody links here.</p>"));
        write("untitled.html", "<html><body><p>No title.</p></body></html>");
        write("notes.txt", "not a page");
    }

    void write(const QString& name, const QString& text)
    {
        QFile f(m_dir.filePath(name));
        // A failure here leaves write() alone and SetUp goes on, but googletest then skips the
        // test body.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f goes out of scope, before an index reads the
        // folder.
        f.write(text.toUtf8());
    }

    QTemporaryDir m_dir;
};

TEST_F(SyntheticHelp, ContentsFollowLinksFromTheContentsPageThenTheRest)
{
    const HelpIndex index(m_dir.path());
    QStringList files;
    for (const auto& t : index.topics())
        files << t.file;
    // index.html gives b.html and a.html, a.html gives c.html, and the two pages without a link to
    // them follow at the end.
    EXPECT_EQ(files, QStringList({"index.html", "b.html", "a.html", "c.html", "orphan.html",
                                  "untitled.html"}));
}

TEST_F(SyntheticHelp, TitlesComeFromTheTitleElementOrTheFileName)
{
    const HelpIndex index(m_dir.path());
    EXPECT_EQ(index.title("a.html"), "Alarm clock");
    EXPECT_EQ(index.title("untitled.html"), "untitled.html");
    // An unknown page gives an empty title and not its file name, unlike a page that merely lacks
    // a title element.
    EXPECT_EQ(index.title("missing.html"), QString());
    EXPECT_TRUE(index.contains("c.html"));
    EXPECT_FALSE(index.contains("notes.txt"));
}

struct SearchCase
{
    const char* query;
    QStringList expected;
};

// googletest finds this by the argument's type and names a failing case by its query instead of
// dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    *os << '"' << c.query << '"';
}

class SyntheticSearch : public SyntheticHelp, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(SyntheticSearch, FindsTopicsHoldingEveryWord)
{
    const HelpIndex index(m_dir.path());
    EXPECT_EQ(index.search(QString::fromUtf8(GetParam().query)), GetParam().expected)
        << "query: " << GetParam().query;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyntheticSearch,
    ::testing::Values(
        // Case does not matter; pages come in contents order.
        SearchCase{"snooze", {"b.html", "a.html"}}, SearchCase{"SNOOZE", {"b.html", "a.html"}},
        // Every word must occur, anywhere in the page.
        SearchCase{"snooze bell", {"a.html"}}, SearchCase{"bell   snooze", {"a.html"}},
        SearchCase{"snooze calendar", {}},
        // A title match ranks first.
        SearchCase{"alarm", {"a.html", "b.html"}},
        // Words match at the start of a word only.
        SearchCase{"log", {"b.html", "c.html"}}, SearchCase{"alog", {}},
        SearchCase{"dialog", {"a.html"}},
        // Entities are searched as the characters they stand for.
        SearchCase{"&", {"b.html"}}, SearchCase{"<tag>", {"b.html"}},
        // Titles are searchable; the head and style sheets are not.
        SearchCase{"calendar", {"c.html"}}, SearchCase{"hiddenword", {}}, SearchCase{"color", {}},
        // Text on both sides of a tag boundary inside a list stays two words.
        SearchCase{"logging", {"c.html"}}, SearchCase{"loggingin", {}}, SearchCase{"", {}},
        SearchCase{"   ", {}}));

TEST(HelpIndexText, PlainTextSeparatesBlocksAndJoinsInlineText)
{
    // Inline tags leave "abc" one word, while paragraphs and table cells are set apart by a space.
    EXPECT_EQ(HelpIndex::plainText("<p>a<b>b</b>c</p><p>d</p><td>e</td><td>f</td>"), "abc d e f");
    // Non-breaking spaces fold into one plain space, decimal and hexadecimal references are both
    // decoded, and an unknown entity stays as typed.
    EXPECT_EQ(HelpIndex::plainText("<p>x&nbsp;&nbsp;y &#65;&#x42; &bogus;</p>"), "x y AB &bogus;");
    EXPECT_EQ(HelpIndex::plainText("<!DOCTYPE html><!-- note --><p>only</p>"), "only");
}

TEST(HelpIndexText, TitleIsDecodedAndTrimmed)
{
    EXPECT_EQ(HelpIndex::titleOf("<TITLE>\n  Tom &amp; Jerry </TITLE>"), "Tom & Jerry");
    EXPECT_EQ(HelpIndex::titleOf("<p>no title</p>"), QString());
}

TEST(HelpIndexText, HrefsInDocumentOrderWithEitherQuote)
{
    // The link element counts too, an anchor with only a name gives nothing, and the fragment
    // stays on the href.
    EXPECT_EQ(HelpIndex::hrefs("<link href=\"s.css\"><a HREF='a.html#x'>a</a><a name=\"n\">"
                               "<a href = \"b.html\">b</a>"),
              QStringList({"s.css", "a.html#x", "b.html"}));
}

} // namespace
