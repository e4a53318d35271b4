/*
 * Shows the bundled help pages in a window with a contents list, a search and page history.
 * Contents rows, search hits and the Contents button lead to showTopic, while links in a page lead
 * to onAnchorClicked; both check the file against the index and then hand the browser a qrc URL,
 * which its own filter checks again. The browser's sourceChanged signal comes back to
 * onSourceChanged, which clears the status line and marks the row of the new page. Rows in both
 * lists carry their page's file name under Qt::UserRole, and that name, not the visible title, is
 * what gets opened.
 */
#include "help/HelpViewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <functional>

// The help pages are compiled into this static library; naming the resource's initialiser
// here makes the linker keep it in every program that uses the viewer.
static void initHelpResources()
{
    // Q_INIT_RESOURCE declares an external function, so it cannot be used inside a namespace; this
    // is why the helper stands outside kestrel.
    Q_INIT_RESOURCE(help);
}

namespace kestrel {

namespace {

QString helpFolder()
{
    // The resources must be registered before anyone reads ":/help". The constructor gets the
    // folder for m_index from here, so the order holds by itself.
    initHelpResources();
    return QStringLiteral(":/help");
}

// The slash at the end matters when names are resolved against this base: "bar.html" becomes
// "qrc:/help/bar.html", but without the slash it would replace "help" and give "qrc:/bar.html".
const QString HelpUrlBase = QStringLiteral("qrc:/help/");

// A text browser that only ever shows pages of the help document, whatever asks it to
// (history, links, a direct setSource).
class HelpBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // Asked with the absolute URL of the page about to be loaded. While it is empty no page is
    // refused.
    std::function<bool(const QUrl&)> accepts;

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override
    {
        // The name may be relative, even a bare "#clock", so it is resolved against the current
        // page before the check. Returning here skips the base class, which leaves the page on
        // show and its history as they were.
        if (accepts && !accepts(source().resolved(name)))
            return;
        QTextBrowser::doSetSource(name, type);
    }
};

// Gives the file name of a help URL, or an empty string for a URL outside the help. A fragment is
// not part of path(), so "qrc:/help/bar.html#clock" gives "bar.html".
QString fileOfUrl(const QUrl& url)
{
    if (url.scheme() != QLatin1String("qrc") || !url.path().startsWith(QLatin1String("/help/")))
        return {};
    // 6 is the length of "/help/", which the test above has found at the start of the path.
    return url.path().mid(6);
}

// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression. The object name is a fixed identifier for code; the accessible name is translated,
// for screen readers.
template <typename W> W* named(W* widget, const char* objectName, const QString& accessibleName)
{
    widget->setObjectName(QLatin1String(objectName));
    widget->setAccessibleName(accessibleName);
    return widget;
}

} // namespace

HelpViewer* HelpViewer::showContents()
{
    // instance() finds visible windows, so a window that has been built but not yet shown would
    // not be reused here.
    HelpViewer* v = instance();
    if (!v)
        v = new HelpViewer;
    // A reused window may still be on the search tab or on another page.
    v->m_tabs->setCurrentIndex(0);
    v->home();
    // show() would leave a minimised window minimised.
    if (v->isMinimized())
        v->showNormal();
    else
        v->show();
    v->raise();
    v->activateWindow();
    return v;
}

HelpViewer* HelpViewer::instance()
{
    // The one help window is found among the program's windows. A closed one is on its way
    // out (closing destroys it) and does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* viewer = qobject_cast<HelpViewer*>(w); viewer && viewer->isVisible())
            return viewer;
    return nullptr;
}

// m_index is built in the initialiser list because buildUi fills the contents list from it.
HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), m_index(helpFolder())
{
    // Closing deletes the object, so a pointer from showContents() or instance() must not be kept
    // beyond that without a guard such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("helpViewer"));
    setWindowTitle(tr("Kestrel Help"));
    setAccessibleName(tr("Kestrel Help"));
    buildUi();
    resize(920, 660);
}

HelpViewer::~HelpViewer() = default;

// Runs once, from the constructor. The widgets are created without a parent and get one when they
// are put into a layout, the tabs or the splitter; from then on the window deletes them with
// itself.
void HelpViewer::buildUi()
{
    m_back = named(new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), tr("&Back")),
                   "backButton", tr("Back"));
    m_forward =
        named(new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), tr("&Forward")),
              "forwardButton", tr("Forward"));
    m_home = named(new QPushButton(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("&Contents")),
                   "contentsButton", tr("Contents"));
    // The shortcuts are set after the texts because setting a button's text also resets its
    // shortcut to the letter marked in that text.
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    m_back->setToolTip(tr("Back to the page shown before (Alt+Left)"));
    m_forward->setToolTip(tr("Forward again (Alt+Right)"));
    m_home->setToolTip(tr("The contents page (Alt+Home)"));
    // There is no history yet; the browser's backwardAvailable and forwardAvailable signals switch
    // the buttons from here on.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addWidget(m_home);
    buttons->addStretch();

    m_contents = named(new QListWidget, "contentsList", tr("Help topics"));
    for (const HelpTopic& t : m_index.topics()) {
        auto* item = new QListWidgetItem(t.title, m_contents);
        item->setData(Qt::UserRole, t.file);
    }

    m_searchField = named(new QLineEdit, "searchField", tr("Search the help"));
    m_searchField->setPlaceholderText(tr("Words to find"));
    m_searchField->setClearButtonEnabled(true);
    m_hits = named(new QListWidget, "searchResults", tr("Topics found"));
    m_searchStatus = named(new QLabel, "searchStatus", tr("Search result"));
    m_searchStatus->setWordWrap(true);
    auto* searchLabel = new QLabel(tr("&Look for topics that contain all of these words:"));
    searchLabel->setWordWrap(true);
    searchLabel->setBuddy(m_searchField);

    auto* searchPage = new QWidget;
    searchPage->setObjectName(QStringLiteral("searchPage"));
    auto* searchLayout = new QVBoxLayout(searchPage);
    searchLayout->addWidget(searchLabel);
    searchLayout->addWidget(m_searchField);
    searchLayout->addWidget(m_searchStatus);
    searchLayout->addWidget(m_hits, 1);

    m_tabs = named(new QTabWidget, "helpTabs", tr("Contents and search"));
    m_tabs->addTab(m_contents, tr("Contents"));
    m_tabs->addTab(searchPage, tr("Search"));

    auto* browser = new HelpBrowser;
    // Set before the first page is loaded. The lambda uses the window's index, which is valid here
    // because the browser belongs to this window.
    browser->accepts = [this](const QUrl& url) { return m_index.contains(fileOfUrl(url)); };
    m_browser = named(static_cast<QTextBrowser*>(browser), "helpBrowser", tr("Help page"));
    // With its own link handling off, the browser merely emits anchorClicked, and onAnchorClicked
    // decides what happens. Turned on, the browser would follow the link as well.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->document()->setDocumentMargin(14);

    auto* splitter = new QSplitter;
    splitter->setObjectName(QStringLiteral("helpSplitter"));
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // Index 1 is the browser: it takes the extra width when the window grows, while the tabs keep
    // theirs.
    splitter->setStretchFactor(1, 1);
    // 250 and 670 add up to the 920 the constructor gives the window; the splitter scales them to
    // the width it really gets.
    splitter->setSizes({250, 670});
    splitter->setChildrenCollapsible(false);

    m_status = named(new QLabel, "statusLabel", tr("Status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_status);

    connect(m_back, &QPushButton::clicked, this, &HelpViewer::back);
    connect(m_forward, &QPushButton::clicked, this, &HelpViewer::forward);
    connect(m_home, &QPushButton::clicked, this, &HelpViewer::home);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::onAnchorClicked);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpViewer::onSourceChanged);
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { showTopic(item->data(Qt::UserRole).toString()); });
    // itemActivated covers the keyboard. Where a click activates too, both handlers run and the
    // second asks for the same page again.
    connect(m_contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { showTopic(item->data(Qt::UserRole).toString()); });
    connect(m_searchField, &QLineEdit::textChanged, this, &HelpViewer::runSearch);
    // Enter opens the top hit. With no hits item(0) is nullptr, which openHit ignores.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { openHit(m_hits->item(0)); });
    connect(m_hits, &QListWidget::itemClicked, this, &HelpViewer::openHit);
    connect(m_hits, &QListWidget::itemActivated, this, &HelpViewer::openHit);

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_tabs->setCurrentIndex(1);
        m_searchField->setFocus();
        // With the old words selected, typing replaces them.
        m_searchField->selectAll();
    });
    auto* closeKey = new QShortcut(QKeySequence::Close, this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    // The field starts empty and has sent no textChanged, so this call puts the first hint under
    // it.
    runSearch(QString());
}

void HelpViewer::showTopic(const QString& file)
{
    // Parsed as a URL to split "bar.html#clock": the index is asked for "bar.html", and the
    // fragment stays in the URL so that the browser scrolls to it.
    const QUrl relative(file);
    if (!m_index.contains(relative.path())) {
        setStatus(tr("There is no help page called \"%1\".").arg(file));
        return;
    }
    m_browser->setSource(QUrl(HelpUrlBase).resolved(relative));
}

QUrl HelpViewer::currentSource() const
{
    return m_browser->source();
}

QString HelpViewer::currentTopic() const
{
    return fileOfUrl(m_browser->source());
}

QList<HelpTopic> HelpViewer::contentsEntries() const
{
    // Read from the list widget, so the result is what the reader sees; the third field of each
    // entry stays empty.
    QList<HelpTopic> entries;
    for (int i = 0; i < m_contents->count(); ++i) {
        const QListWidgetItem* item = m_contents->item(i);
        entries.append({item->data(Qt::UserRole).toString(), item->text(), QString()});
    }
    return entries;
}

void HelpViewer::search(const QString& words)
{
    m_tabs->setCurrentIndex(1);
    // setText emits textChanged, and so runs the search, just when the text differs. For the same
    // words the search is run directly; either way it runs once.
    if (m_searchField->text() == words)
        runSearch(words);
    else
        m_searchField->setText(words);
}

QStringList HelpViewer::searchResults() const
{
    return m_hitFiles;
}

QString HelpViewer::statusText() const
{
    return m_status->text();
}

void HelpViewer::back()
{
    m_browser->backward();
}

void HelpViewer::forward()
{
    m_browser->forward();
}

void HelpViewer::home()
{
    showTopic(QString::fromLatin1(HelpIndex::ContentsFile));
}

void HelpViewer::onAnchorClicked(const QUrl& url)
{
    // A relative link counts from the current page: "clock.html" on "qrc:/help/bar.html" means
    // "qrc:/help/clock.html". An absolute URL comes through unchanged.
    const QUrl target = m_browser->source().resolved(url);
    if (m_index.contains(fileOfUrl(target))) {
        m_browser->setSource(target);
        return;
    }
    // A qrc link that is not in the index is a dead link inside the program, so it is not passed
    // on as an external one.
    if (target.scheme() == QLatin1String("qrc")) {
        setStatus(tr("This link leads to a page that the help does not have."));
        return;
    }
    setStatus(tr("Links outside the help are not opened here: %1").arg(url.toString()));
    emit externalLinkActivated(url);
}

void HelpViewer::onSourceChanged(const QUrl& url)
{
    // Removes a refusal note left from an earlier request, now that another page is on show.
    setStatus(QString());
    const QString file = fileOfUrl(url);
    for (int i = 0; i < m_contents->count(); ++i) {
        QListWidgetItem* item = m_contents->item(i);
        if (item->data(Qt::UserRole).toString() == file) {
            // Setting the current item emits neither itemClicked nor itemActivated, so this does
            // not load the page again. A page without a row leaves the selection as it was.
            m_contents->setCurrentItem(item);
            break;
        }
    }
}

void HelpViewer::runSearch(const QString& words)
{
    m_hits->clear();
    // m_hitFiles and the rows of m_hits are rebuilt together and in the same order, so
    // searchResults() matches what is listed.
    m_hitFiles = m_index.search(words);
    for (const QString& file : std::as_const(m_hitFiles)) {
        auto* item = new QListWidgetItem(m_index.title(file), m_hits);
        item->setData(Qt::UserRole, file);
    }
    // Blank input gets the hint rather than "No topic", since nothing has been asked yet.
    if (words.trimmed().isEmpty())
        m_searchStatus->setText(tr("Type one or more words. Topics that contain all of them "
                                   "are listed here."));
    else if (m_hitFiles.isEmpty())
        m_searchStatus->setText(tr("No topic contains all of these words."));
    else if (m_hitFiles.size() == 1)
        m_searchStatus->setText(tr("1 topic found:"));
    else
        m_searchStatus->setText(tr("%1 topics found:").arg(m_hitFiles.size()));
}

void HelpViewer::openHit(QListWidgetItem* item)
{
    if (!item)
        return;
    showTopic(item->data(Qt::UserRole).toString());
    // Put the reader on the first place the first search word occurs.
    const QString first = m_searchField->text().simplified().section(u' ', 0, 0);
    // showTopic has loaded the page by now, so this searches the new document, from its start and
    // ignoring case. For "  clock  bar" the word is "clock"; if it is not found, the page stays
    // where it was opened.
    const QTextCursor found = m_browser->document()->find(first);
    if (!found.isNull()) {
        // The found cursor holds the word as its selection, so it appears highlighted.
        m_browser->setTextCursor(found);
        m_browser->ensureCursorVisible();
    }
}

void HelpViewer::setStatus(const QString& text)
{
    m_status->setText(text);
}

} // namespace kestrel
