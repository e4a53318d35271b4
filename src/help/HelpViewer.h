#pragma once

#include "help/HelpIndex.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace kestrel {

// The help window: the document shipped in the resources under ":/help", with a contents
// list, a full-text search and Back/Forward/Contents. There is one window per program;
// closing it destroys it.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    // Opens the help at its contents page, creating the window or reusing the open one,
    // raises and activates it.
    static HelpViewer* showContents();
    // The open help window, or nullptr.
    static HelpViewer* instance();

    ~HelpViewer() override;

    // Shows a page of the document: "bar.html" or "bar.html#clock". Unknown pages are refused
    // with a note in the status line.
    void showTopic(const QString& file);

    QUrl currentSource() const;
    // File name of the page on show, e.g. "bar.html".
    QString currentTopic() const;
    // (file, title) of every topic, in the order of the contents list.
    QList<HelpTopic> contentsEntries() const;
    // Runs a search as if `words` had been typed into the search field.
    void search(const QString& words);
    // Files of the topics listed by the last search.
    QStringList searchResults() const;
    QString statusText() const;

    void back();
    void forward();
    void home();

signals:
    // A link to something outside the document (a web page, a mail address) was activated;
    // the viewer itself does not follow it.
    void externalLinkActivated(const QUrl& url);

private:
    explicit HelpViewer(QWidget* parent = nullptr);

    void buildUi();
    void onAnchorClicked(const QUrl& url);
    void onSourceChanged(const QUrl& url);
    void runSearch(const QString& words);
    void openHit(QListWidgetItem* item);
    void setStatus(const QString& text);

    HelpIndex m_index;
    QTextBrowser* m_browser = nullptr;
    QTabWidget* m_tabs = nullptr;
    QListWidget* m_contents = nullptr;
    QLineEdit* m_searchField = nullptr;
    QListWidget* m_hits = nullptr;
    QLabel* m_searchStatus = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_forward = nullptr;
    QPushButton* m_home = nullptr;
    QLabel* m_status = nullptr;
    QStringList m_hitFiles;
};

} // namespace kestrel
