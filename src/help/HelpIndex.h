#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kestrel {

// One page of the help document.
struct HelpTopic
{
    QString file;  // file name inside the help folder, e.g. "bar.html"
    QString title; // text of the page's <title>
    QString text;  // the page's visible text, blanks collapsed
};

// The topics of a folder of help pages: their titles, their order in the contents and a
// full-text search. Plain data handling on QtCore, so it can be tested without widgets.
class HelpIndex
{
public:
    static constexpr const char* ContentsFile = "index.html";

    // Reads every *.html file of `folder` (":/help" for the document shipped with Kestrel).
    explicit HelpIndex(const QString& folder);

    QString folder() const { return m_folder; }

    // The contents page first, then the pages in the order in which links reach them from
    // it (breadth first), then any page that no link reaches, by file name.
    const QList<HelpTopic>& topics() const { return m_topics; }

    bool contains(const QString& file) const { return m_byFile.contains(file); }
    QString title(const QString& file) const;

    // Files of the topics whose title or text holds every word of `query`, case-insensitive;
    // a word matches at the start of a word of the topic ("log" finds "logs", not "dialog").
    // Topics whose title holds every word come first, otherwise in contents order.
    QStringList search(const QString& query) const;

    static QString titleOf(const QString& html);
    static QString plainText(const QString& html);
    // Values of every href attribute, in document order (links and style sheets alike).
    static QStringList hrefs(const QString& html);

private:
    QString m_folder;
    QList<HelpTopic> m_topics;
    QHash<QString, qsizetype> m_byFile;
};

} // namespace kestrel
