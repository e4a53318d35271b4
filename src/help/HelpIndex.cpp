/*
 * Turns a folder of HTML pages into an ordered list of topics that can be searched by word. The
 * constructor does all the reading: it loads the pages, orders them by following links from the
 * contents page, and stores title and visible text with a map from file name to position. Lookups
 * and searches then use only this stored data. Markup is handled by regular expressions; tags are
 * cut out before entities are decoded, so an escaped "&lt;b&gt;" stays as text.
 */
#include "help/HelpIndex.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace kestrel {

namespace {

const QRegularExpression& tagPattern()
{
    // Group 1 is the slash of a closing tag and group 2 the tag name. A letter must follow the
    // bracket or slash, so "a < b" in running text is not taken for a tag.
    static const QRegularExpression re(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)\\b[^>]*>"));
    return re;
}

// Tags that start a new block or cell: their text is a separate word, as on screen.
bool isBlockTag(const QString& name)
{
    static const QSet<QString> blocks = {
        "address", "blockquote", "body",  "br", "center", "dd", "div",   "dl",    "dt", "h1",
        "h2",      "h3",         "h4",    "h5", "h6",     "hr", "html",  "li",    "ol", "p",
        "pre",     "table",      "tbody", "td", "tfoot",  "th", "thead", "title", "tr", "ul"};
    return blocks.contains(name.toLower());
}

QString decodeEntities(const QString& text)
{
    static const QHash<QString, QString> named = {
        {"amp", "&"},         {"lt", "<"},         {"gt", ">"},         {"quot", "\""},
        {"apos", "'"},        {"nbsp", " "},       {"ldquo", "\u201C"}, {"rdquo", "\u201D"},
        {"lsquo", "\u2018"},  {"rsquo", "\u2019"}, {"ndash", "\u2013"}, {"mdash", "\u2014"},
        {"hellip", "\u2026"}, {"rarr", "\u2192"},  {"larr", "\u2190"},  {"times", "\u00D7"},
        {"middot", "\u00B7"}, {"minus", "\u2212"}};
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z]+);"));

    QString out;
    qsizetype last = 0;
    // One pass over the source text, whose replacements are not scanned again: "&amp;lt;" becomes
    // "&lt;", not "<".
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString name = m.captured(1);
        // The entity as written is the default, so an unknown name or a code outside 1 to 0x10FFFF
        // stays visible in the text.
        QString replacement = m.captured(0);
        if (name.startsWith('#')) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            // The prefix is cut off before parsing: "#x41" leaves "41", read in base 16 as 65, the
            // letter A.
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (named.contains(name)) {
            replacement = named.value(name);
        }
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString collapseBlanks(const QString& text)
{
    QString t = text;
    t.replace(QChar::Nbsp, u' ');
    return t.simplified();
}

bool hasWordAt(const QString& text, const QString& word)
{
    // Only the start of a hit is checked, and a hit inside a word moves the search on: in "dialog
    // log", "log" is passed over at 3 and accepted at 7.
    for (qsizetype pos = text.indexOf(word); pos >= 0; pos = text.indexOf(word, pos + 1)) {
        if (pos == 0 || !text.at(pos - 1).isLetterOrNumber())
            return true;
    }
    return false;
}

bool hasAllWords(const QString& foldedText, const QStringList& foldedWords)
{
    for (const QString& w : foldedWords) {
        if (!hasWordAt(foldedText, w))
            return false;
    }
    return true;
}

// The file a link points to when it names another page of the same folder, else empty.
QString linkedFile(const QString& href)
{
    // The path excludes any fragment or query, so "bar.html#top" gives "bar.html", while "#top"
    // has an empty path and names no other page.
    const QUrl url(href);
    if (!url.scheme().isEmpty() || url.path().isEmpty() || url.path().contains('/'))
        return {};
    return url.path();
}

} // namespace

HelpIndex::HelpIndex(const QString& folder) : m_folder(folder)
{
    QHash<QString, QString> html;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"*.html"}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        // A page that cannot be opened is left out and gets no topic.
        if (f.open(QIODevice::ReadOnly))
            html.insert(name, QString::fromUtf8(f.readAll()));
    }

    QStringList order;
    QSet<QString> seen;
    if (html.contains(ContentsFile)) {
        order << ContentsFile;
        seen << ContentsFile;
    }
    // The list is both the result and the queue: its size is read again on each pass, so pages
    // appended here are scanned in turn. If the contents page links to a and b, and a links to c,
    // the order is contents, a, b, c. The seen set ends link cycles.
    for (qsizetype i = 0; i < order.size(); ++i) {
        for (const QString& href : hrefs(html.value(order.at(i)))) {
            const QString file = linkedFile(href);
            if (html.contains(file) && !seen.contains(file)) {
                order << file;
                seen << file;
            }
        }
    }
    QStringList rest;
    for (auto it = html.cbegin(); it != html.cend(); ++it) {
        if (!seen.contains(it.key()))
            rest << it.key();
    }
    // A QHash has no fixed iteration order; sorting makes the order of the unlinked pages
    // repeatable.
    rest.sort();
    order += rest;

    for (const QString& file : std::as_const(order)) {
        const QString& page = html[file];
        QString title = titleOf(page);
        if (title.isEmpty())
            title = file;
        // The size before the append is the position the topic is about to take.
        m_byFile.insert(file, m_topics.size());
        m_topics.append({file, title, plainText(page)});
    }
}

QString HelpIndex::title(const QString& file) const
{
    const auto it = m_byFile.constFind(file);
    return it == m_byFile.cend() ? QString() : m_topics.at(*it).title;
}

QStringList HelpIndex::search(const QString& query) const
{
    QStringList words =
        query.toCaseFolded().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // An empty word list would match every topic, so a blank query ends here.
    if (words.isEmpty())
        return {};

    QStringList byTitle;
    QStringList byText;
    for (const HelpTopic& t : m_topics) {
        const QString title = t.title.toCaseFolded();
        if (hasAllWords(title, words))
            byTitle << t.file;
        else if (hasAllWords(title + u' ' + t.text.toCaseFolded(), words))
            byText << t.file;
    }
    return byTitle + byText;
}

QString HelpIndex::titleOf(const QString& html)
{
    static const QRegularExpression re(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(html);
    if (!m.hasMatch())
        return {};
    QString t = m.captured(1);
    t.remove(tagPattern());
    return collapseBlanks(decodeEntities(t));
}

QString HelpIndex::plainText(const QString& html)
{
    // These parts go together with their content, since cutting only the tags would leave script
    // and style source in the text. The \b keeps "<header>" from matching as "<head".
    static const QRegularExpression hidden(
        QStringLiteral("<!--.*?-->|<![^>]*>|<head\\b.*?</head>|<style\\b.*?</style>|"
                       "<script\\b.*?</script>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString body = html;
    body.remove(hidden);

    QString out;
    qsizetype last = 0;
    auto it = tagPattern().globalMatch(body);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(body).mid(last, m.capturedStart() - last);
        // Without the blank, "<li>One</li><li>Two</li>" would run together as "OneTwo". Inline
        // tags add none, so "<b>K</b>estrel" stays one word.
        if (isBlockTag(m.captured(2)))
            out += u' ';
        last = m.capturedEnd();
    }
    out += QStringView(body).mid(last);
    return collapseBlanks(decodeEntities(out));
}

QStringList HelpIndex::hrefs(const QString& html)
{
    static const QRegularExpression re(QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"),
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    auto it = re.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        // The start is -1 for a group that took no part in the match, which tells the two quote
        // styles apart even when the value is empty.
        out << (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2));
    }
    return out;
}

} // namespace kestrel
