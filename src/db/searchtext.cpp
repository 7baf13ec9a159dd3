#include "searchtext.h"

#include "engine.h"
#include "likematch.h"

#include <vector>

namespace velmora {

namespace {

// A text as case-folded code points, with the QString position of each.
struct Folded {
    std::vector<char32_t> chars;
    std::vector<int> at; // at[i]: where character i starts; at[size] = the text's length
};

Folded fold(const QString &text)
{
    Folded f;
    f.chars.reserve(size_t(text.size()));
    f.at.reserve(size_t(text.size()) + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        f.at.push_back(int(i));
        f.chars.push_back(FoldCase(c));
        i += width;
    }
    f.at.push_back(int(n));
    return f;
}

// One character as it stands in an index token. The simple tokenizer keeps
// ASCII letters and digits and every non-ASCII character in tokens and splits
// at everything else, so the other ASCII characters (blanks, punctuation) are
// written as private-use characters U+E000 + c; a real character of
// U+E000..U+E0FF is written as U+E0FF followed by U+E100 + its offset, so that
// no two characters (or pairs) share a form.
void appendIndexChar(QString &out, char32_t c)
{
    if (c < 0x80) {
        const bool kept = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
        out += QChar(char16_t(kept ? c : 0xE000 + c));
    } else if (c >= 0xE000 && c <= 0xE0FF) {
        out += QChar(char16_t(0xE0FF));
        out += QChar(char16_t(0xE100 + (c - 0xE000)));
    } else if (c > 0xFFFF) {
        out += QChar(QChar::highSurrogate(c));
        out += QChar(QChar::lowSurrogate(c));
    } else {
        out += QChar(char16_t(c));
    }
}

QString bigrams(const std::vector<char32_t> &chars)
{
    QString out;
    if (chars.size() < 2)
        return out;
    out.reserve(int(chars.size()) * 3);
    for (size_t i = 0; i + 1 < chars.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        appendIndexChar(out, chars[i]);
        appendIndexChar(out, chars[i + 1]);
    }
    return out;
}

bool isQuote(QChar c) { return c == u'"' || c == u'\u201C' || c == u'\u201D'; }

// Characters of the snippet before the first hit, and its whole length.
constexpr int kSnippetBefore = 15;
constexpr int kSnippetLength = 60;
const QString kEllipsis = QStringLiteral("…");

} // namespace

QStringList SearchTerms(const QString &queryText)
{
    QStringList terms;
    QString word;
    auto endWord = [&] {
        if (!word.isEmpty())
            terms << word;
        word.clear();
    };
    const qsizetype n = queryText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = queryText[i];
        if (c.isSpace()) {
            endWord();
        } else if (c == u'"' || c == u'\u201C') {
            // "..." or the Chinese “...”: a phrase, blanks and all.
            endWord();
            const QChar close = c == u'"' ? QChar(u'"') : QChar(u'\u201D');
            const qsizetype end = queryText.indexOf(close, i + 1);
            if (end < 0)
                throw DbError(ErrorKind::Other, QStringLiteral("检索内容中的引号不成对:短语要放在一对双引号之间,"
                                                               "例如 \"饭后服用\"。"));
            const QString phrase = queryText.mid(i + 1, end - i - 1);
            if (!phrase.trimmed().isEmpty())
                terms << phrase;
            i = end;
        } else if (isQuote(c)) {
            throw DbError(ErrorKind::Other, QStringLiteral("检索内容中的引号不成对:短语要放在一对双引号之间,"
                                                           "例如 \"饭后服用\"。"));
        } else {
            word += c;
        }
    }
    endWord();
    if (terms.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("请输入要检索的文字(检索内容不能为空)。"));
    return terms;
}

TextRanges FindTerms(const QString &text, const QString &queryText)
{
    return searchtext::FindAll(text, SearchTerms(queryText));
}

namespace searchtext {

int CharCount(const QString &text)
{
    return int(fold(text).chars.size());
}

QString BigramTokens(const QString &text)
{
    return bigrams(fold(text).chars);
}

QString MatchPhrase(const QString &term)
{
    return QLatin1Char('"') + BigramTokens(term) + QLatin1Char('"');
}

QString ContainsPattern(const QString &term)
{
    QString pattern = QStringLiteral("*");
    for (const QChar c : term) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[')
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern + QLatin1Char('*');
}

TextRanges FindAll(const QString &text, const QStringList &terms)
{
    const Folded t = fold(text);
    std::vector<std::pair<int, int>> found; // character positions [from, to)
    for (const QString &term : terms) {
        const std::vector<char32_t> p = fold(term).chars;
        if (p.empty() || p.size() > t.chars.size())
            continue;
        for (size_t i = 0; i + p.size() <= t.chars.size(); ++i) {
            if (std::equal(p.begin(), p.end(), t.chars.begin() + qsizetype(i)))
                found.emplace_back(int(i), int(i + p.size()));
        }
    }
    std::sort(found.begin(), found.end());
    TextRanges ranges;
    int from = -1, to = -1;
    for (const auto &[a, b] : found) {
        if (from >= 0 && a <= to) {
            to = std::max(to, b);
            continue;
        }
        if (from >= 0)
            ranges.append({t.at[size_t(from)], t.at[size_t(to)] - t.at[size_t(from)]});
        from = a;
        to = b;
    }
    if (from >= 0)
        ranges.append({t.at[size_t(from)], t.at[size_t(to)] - t.at[size_t(from)]});
    return ranges;
}

void MakeSnippet(const QString &text, const QStringList &terms, QString *snippet, TextRanges *marks)
{
    const TextRanges all = FindAll(text, terms);
    const int size = int(text.size());
    int start = all.isEmpty() ? 0 : std::max(0, all.first().first - kSnippetBefore);
    // Close to the end, the excerpt takes more text before the hit instead.
    start = std::max(0, std::min(start, size - kSnippetLength));
    if (start > 0 && text[start].isLowSurrogate())
        --start;
    int end = std::min(size, start + kSnippetLength);
    if (end < size && text[end].isLowSurrogate())
        ++end;

    QString body = text.mid(start, end - start);
    // One line of plain text: line breaks and tabs become blanks, keeping the positions.
    for (QChar &c : body) {
        if (c.unicode() < 0x20 || c == u'\u2028' || c == u'\u2029')
            c = QLatin1Char(' ');
    }
    const QString before = start > 0 ? kEllipsis : QString();
    *snippet = before + body + (end < size ? kEllipsis : QString());
    marks->clear();
    for (const auto &[from, length] : all) {
        const int a = std::max(from, start);
        const int b = std::min(from + length, end);
        if (b > a)
            marks->append({a - start + int(before.size()), b - a});
    }
}

} // namespace searchtext

} // namespace velmora
