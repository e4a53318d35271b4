// Checks of the guide shipped in the resources: complete, linked up, searchable.
#include "HelpTestSupport.h"
#include "help/HelpIndex.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

using kestrel::HelpIndex;
using kestrel::test::anchorNames;
using kestrel::test::readText;

namespace {

// QFile and QDir take this ":" form of a resource path; the link test works on the same folder as
// qrc:/help/ and converts back.
const QString Root = QStringLiteral(":/help");

QStringList resourceFiles()
{
    return QDir(Root).entryList(QDir::Files, QDir::Name);
}

TEST(HelpDocument, ResourcesAreLinkedIntoTheProgram)
{
    // This binary only links the static library: the pages must have come with it.
    ASSERT_TRUE(QFile::exists(":/help/index.html"));
    ASSERT_TRUE(QFile::exists(":/help/help.css"));
    EXPECT_GE(HelpIndex(Root).topics().size(), 10);
}

TEST(HelpDocument, ResourcesHoldExactlyTheFilesOfTheHelpFolder)
{
    QStringList onDisk = QDir(KESTREL_HELP_SOURCE_DIR).entryList(QDir::Files, QDir::Name);
    // help.qrc lies in the source folder without being a resource itself, so it has to leave the
    // list before the two are compared.
    onDisk.removeAll("help.qrc");
    // A wrong source folder gives an empty list, which would equal an empty resource folder and
    // let the test pass.
    ASSERT_FALSE(onDisk.isEmpty());
    EXPECT_EQ(resourceFiles(), onDisk);
    for (const QString& f : std::as_const(onDisk)) {
        const QString disk = readText(QString(KESTREL_HELP_SOURCE_DIR) + '/' + f);
        EXPECT_EQ(readText(Root + '/' + f), disk) << f.toStdString() << " differs";
    }
}

TEST(HelpDocument, EveryTopicHasItsOwnTitleRepeatedAsHeading)
{
    const HelpIndex index(Root);
    QStringList titles;
    // The lazy match ends at the first closing tag, and the option lets a heading run over several
    // lines.
    static const QRegularExpression h1("<h1>(.*?)</h1>",
                                       QRegularExpression::DotMatchesEverythingOption);
    for (const auto& t : index.topics()) {
        SCOPED_TRACE(t.file.toStdString());
        // Asked of the page itself, because the index falls back to the file name for a page
        // without a title and t.title alone would hide that.
        EXPECT_FALSE(HelpIndex::titleOf(readText(Root + '/' + t.file)).isEmpty());
        EXPECT_FALSE(titles.contains(t.title));
        titles << t.title;
        const auto m = h1.match(readText(Root + '/' + t.file));
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(HelpIndex::plainText(m.captured(1)), t.title);
    }
}

TEST(HelpDocument, EveryInternalLinkReachesAnExistingFileAndAnchor)
{
    const QUrl base("qrc:/help/");
    int checked = 0;
    for (const QString& file : resourceFiles()) {
        if (!file.endsWith(".html"))
            continue;
        const QString html = readText(Root + '/' + file);
        const QUrl here = base.resolved(QUrl(file));
        for (const QString& href : HelpIndex::hrefs(html)) {
            SCOPED_TRACE((file + " -> " + href).toStdString());
            // A relative link keeps the qrc scheme: "alarm.html#x" becomes qrc:/help/alarm.html
            // with fragment "x", looked up as ":/help/alarm.html". A bare "#x" resolves to the
            // page that holds it.
            const QUrl target = here.resolved(QUrl(href));
            if (target.scheme() != "qrc") {
                // Links that leave the guide are checked for their scheme alone; nothing is
                // fetched.
                EXPECT_TRUE(QStringList({"http", "https", "mailto"}).contains(target.scheme()));
                continue;
            }
            const QString path = ':' + target.path();
            ASSERT_TRUE(QFile::exists(path));
            if (target.hasFragment()) {
                EXPECT_TRUE(anchorNames(readText(path)).contains(target.fragment()));
            }
            ++checked;
        }
    }
    // Keeps the test from passing on nothing if hrefs() stops finding links.
    EXPECT_GT(checked, 50);
}

TEST(HelpDocument, EveryTopicIsReachableFromTheContentsPage)
{
    const HelpIndex index(Root);
    QStringList reached{"index.html"};
    // The list grows while it is walked, so each page found has its own links followed in turn.
    // The size is read anew on each pass, and the contains() check below keeps pages that link to
    // each other from looping forever.
    for (qsizetype i = 0; i < reached.size(); ++i) {
        for (const QString& href : HelpIndex::hrefs(readText(Root + '/' + reached[i]))) {
            // path() drops the fragment, so "a.html#x" counts as a link to a.html.
            const QString file = QUrl(href).path();
            if (file.endsWith(".html") && index.contains(file) && !reached.contains(file))
                reached << file;
        }
    }
    for (const auto& t : index.topics())
        EXPECT_TRUE(reached.contains(t.file)) << t.file.toStdString() << " is not reachable";
}

TEST(HelpDocument, SearchTextIsWhatTheReaderSees)
{
    for (const QString& file : resourceFiles()) {
        if (!file.endsWith(".html"))
            continue;
        SCOPED_TRACE(file.toStdString());
        const QString html = readText(Root + '/' + file);
        QTextDocument doc;
        doc.setHtml(html);
        QString shown = doc.toPlainText();
        shown.replace(QChar::Nbsp, ' ');
        // simplified() turns the line breaks between blocks and runs of blanks into single spaces,
        // the form in which plainText() gives its text.
        EXPECT_EQ(HelpIndex::plainText(html), shown.simplified());
    }
}

} // namespace
