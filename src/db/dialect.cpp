#include "dialect.h"

#include "likematch.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

struct Token {
    enum Kind { Space, Comment, Word, Number, String, Quoted, Param, Punct } kind;
    QString text;
    QString suffix; // text added after the token by the translation
    int depth = 0;  // parentheses open before the token
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    int depth = 0;
    auto push = [&](Token::Kind kind, qsizetype from, qsizetype to) {
        out.push_back(Token{kind, s.mid(from, to - from), QString(), depth});
    };
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(Token::Space, start, i);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            push(Token::Comment, start, i);
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            push(Token::Comment, start, i);
        } else if (c == u'\'') {
            // A quote inside a literal is written twice.
            ++i;
            while (i < n) {
                if (s[i] == u'\'') {
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(Token::String, start, i);
        } else if (c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype end = s.indexOf(close, i + 1);
            i = end < 0 ? n : end + 1;
            push(Token::Quoted, start, i);
        } else if (c == u'?') {
            ++i;
            while (i < n && s[i].isDigit())
                ++i;
            push(Token::Param, start, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            push(Token::Number, start, i);
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            push(Token::Word, start, i);
        } else {
            if (c == u')')
                --depth;
            ++i;
            push(Token::Punct, start, i);
            if (c == u'(')
                ++depth;
        }
    }
    return out;
}

class Statement {
public:
    explicit Statement(const QString &sql) : tokens_(tokenize(sql))
    {
        for (int i = 0; i < int(tokens_.size()); ++i) {
            if (tokens_[i].kind != Token::Space && tokens_[i].kind != Token::Comment)
                sig_.push_back(i);
        }
    }

    int count() const { return int(sig_.size()); }
    Token &at(int k) { return tokens_[sig_[k]]; }
    bool isWord(int k, const char *word) const
    {
        if (k < 0 || k >= count())
            return false;
        const Token &t = tokens_[sig_[k]];
        return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(int k, char16_t c) const
    {
        if (k < 0 || k >= count())
            return false;
        const Token &t = tokens_[sig_[k]];
        return t.kind == Token::Punct && t.text.size() == 1 && t.text[0] == c;
    }
    int depth(int k) const { return tokens_[sig_[k]].depth; }

    // Removes a significant token together with the blank after it.
    void drop(int k)
    {
        const int i = sig_[k];
        tokens_[i].text.clear();
        if (i + 1 < int(tokens_.size()) && tokens_[i + 1].kind == Token::Space)
            tokens_[i + 1].text.clear();
    }

    // One past the last significant token of the level that k is on:
    // the parenthesis closing that level, or the end.
    int levelEnd(int k) const
    {
        const int d = depth(k);
        int e = k;
        while (e < count() && depth(e) >= d)
            ++e;
        return e;
    }

    QString text(int insertBeforeSig = -1, const QString &insertion = QString()) const
    {
        QString out;
        for (int i = 0; i < int(tokens_.size()); ++i) {
            if (insertBeforeSig >= 0 && i == sig_[insertBeforeSig])
                out += insertion;
            out += tokens_[i].text;
            out += tokens_[i].suffix;
        }
        return out;
    }

private:
    std::vector<Token> tokens_;
    std::vector<int> sig_;
};

// Every ORDER BY term sorts in pinyin order, keeping its ASC/DESC. A term is
// wrapped in the sort-key function (a stored sort key, NameKey, is left as it is), so the sort compares precomputed keys; a
// column number, and any term of a compound SELECT (whose ORDER BY must name
// result columns), gets the collation instead.
// On the server the columns sort in pinyin order by their own collation; a
// term only gets SQLite's place for Null (first when ascending, last when
// descending), which the server's default reverses.
void collateOrderBy(Statement &st, SqlTarget target)
{
    const QString collate = QStringLiteral(" COLLATE ") + QLatin1String(kZhCollation);
    bool compound = false;
    for (int k = 0; k < st.count(); ++k)
        compound = compound || st.isWord(k, "UNION") || st.isWord(k, "INTERSECT") || st.isWord(k, "EXCEPT");
    for (int k = 0; k + 1 < st.count(); ++k) {
        if (!st.isWord(k, "ORDER") || !st.isWord(k + 1, "BY"))
            continue;
        const int d = st.depth(k);
        const int end = st.levelEnd(k);
        int termStart = k + 2;
        for (int e = termStart; e <= end; ++e) {
            const bool atEnd = e == end || (st.depth(e) == d
                                            && (st.isPunct(e, u';') || st.isWord(e, "LIMIT")
                                                || st.isWord(e, "OFFSET") || st.isWord(e, "FOR")));
            if (!atEnd && !(st.depth(e) == d && st.isPunct(e, u',')))
                continue;
            int last = e - 1;
            if (target == SqlTarget::Server) {
                bool hasNulls = false;
                for (int t = termStart; t <= last; ++t)
                    hasNulls = hasNulls || (st.depth(t) == d && st.isWord(t, "NULLS"));
                if (last >= termStart && !hasNulls)
                    st.at(last).suffix += st.isWord(last, "DESC") ? QStringLiteral(" NULLS LAST")
                                                                  : QStringLiteral(" NULLS FIRST");
                termStart = e + 1;
                if (atEnd)
                    break;
                continue;
            }
            bool hasCollate = false;
            for (int t = termStart; t <= last; ++t)
                hasCollate = hasCollate || (st.depth(t) == d && st.isWord(t, "COLLATE"));
            if (last >= termStart && !hasCollate) {
                if (last > termStart && (st.isWord(last, "ASC") || st.isWord(last, "DESC")))
                    --last;
                const bool position = last == termStart && st.at(termStart).kind == Token::Number;
                // A stored pinyin sort key already sorts by its bytes, and its
                // index serves the order only when the term is the bare column.
                const bool storedKey = st.isWord(last, "NameKey")
                                       && (last == termStart || (last == termStart + 2 && st.isPunct(termStart + 1, u'.')));
                if (storedKey) {
                    // sorts as stored
                } else if (compound || position) {
                    st.at(last).suffix += collate;
                } else {
                    st.at(termStart).text.prepend(QLatin1String(kZhSortKey) + u'(');
                    st.at(last).suffix += u')';
                }
            }
            termStart = e + 1;
            if (atEnd)
                break;
        }
    }
}

// SELECT [ALL|DISTINCT] TOP n ... -> SELECT [ALL|DISTINCT] ... LIMIT n.
// Returns whether the statement's first SELECT has DISTINCT.
bool translateTop(Statement &st)
{
    bool firstDistinct = false;
    bool first = true;
    for (int k = 0; k < st.count(); ++k) {
        if (!st.isWord(k, "SELECT"))
            continue;
        QString limit;
        int p = k + 1;
        for (;;) {
            if (st.isWord(p, "ALL")) {
                ++p;
            } else if (st.isWord(p, "DISTINCT") || st.isWord(p, "DISTINCTROW")) {
                st.at(p).text = QStringLiteral("DISTINCT");
                if (first)
                    firstDistinct = true;
                ++p;
            } else if (st.isWord(p, "TOP") && p + 1 < st.count() && st.at(p + 1).kind == Token::Number
                       && !st.isWord(p + 2, "PERCENT")) {
                limit = st.at(p + 1).text;
                st.drop(p);
                st.drop(p + 1);
                p += 2;
            } else {
                break;
            }
        }
        first = false;
        if (limit.isEmpty())
            continue;
        int last = st.levelEnd(k) - 1;
        while (last > k && st.depth(last) == st.depth(k) && st.isPunct(last, u';'))
            --last;
        st.at(last).suffix += QStringLiteral(" LIMIT ") + limit;
    }
    return firstDistinct;
}

// DELETE * FROM t and DELETE t.* FROM t -> DELETE FROM t.
void translateDeleteStar(Statement &st)
{
    if (!st.isWord(0, "DELETE"))
        return;
    if (st.isPunct(1, u'*') && st.isWord(2, "FROM")) {
        st.drop(1);
    } else if (st.count() > 4 && st.isPunct(2, u'.') && st.isPunct(3, u'*') && st.isWord(4, "FROM")) {
        st.drop(1);
        st.drop(2);
        st.drop(3);
    }
}

// The Boolean literals True and False, as whole words outside names and strings.
void translateBooleans(Statement &st)
{
    for (int k = 0; k < st.count(); ++k) {
        const bool isTrue = st.isWord(k, "TRUE");
        if (!isTrue && !st.isWord(k, "FALSE"))
            continue;
        if (st.isPunct(k - 1, u'.') || st.isPunct(k + 1, u'.') || st.isPunct(k + 1, u'('))
            continue;
        st.at(k).text = isTrue ? QStringLiteral("1") : QStringLiteral("0");
    }
}

QString unquote(const QString &name)
{
    if (name.size() >= 2 && (name[0] == u'[' || name[0] == u'"' || name[0] == u'`'))
        return name.mid(1, name.size() - 2);
    return name;
}

QString asciiLower(QString s)
{
    for (QChar &c : s) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return s;
}

// A string literal's text, its doubled quotes undone.
QString literalText(const QString &literal)
{
    return literal.mid(1, literal.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
}

// The server's spelling of names, values and LIKE (see TranslateJetSql).
void translateForServer(Statement &st, Translation &result)
{
    int nextParam = 0;
    for (int k = 0; k < st.count(); ++k) {
        Token &t = st.at(k);
        if (t.kind == Token::Word) {
            result.spellings.insert(asciiLower(t.text), t.text);
        } else if (t.kind == Token::Quoted) {
            const QString name = unquote(t.text);
            result.spellings.insert(asciiLower(name), name);
            t.text = QLatin1Char('"') + asciiLower(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        } else if (t.kind == Token::Param) {
            const int index = t.text.size() > 1 ? t.text.mid(1).toInt() - 1 : nextParam;
            nextParam = index + 1;
            result.paramCount = std::max(result.paramCount, index + 1);
            t.text = QLatin1Char('$') + QString::number(index + 1);
            if (st.isWord(k - 1, "LIKE"))
                result.likeParams.append(index);
        }
    }
    for (int k = 0; k + 1 < st.count(); ++k) {
        if (!st.isWord(k, "LIKE"))
            continue;
        const bool negated = st.isWord(k - 1, "NOT");
        if (negated)
            st.drop(k - 1);
        // The pattern, whatever it is, is compared as text.
        st.at(k).text = negated ? QStringLiteral("!~") : QStringLiteral("~");
        Token &pattern = st.at(k + 1);
        if (pattern.kind == Token::String) {
            LikePattern compiled;
            QString error;
            if (compiled.compile(literalText(pattern.text), &error))
                pattern.text = QLatin1Char('\'') + compiled.toRegex() + QLatin1Char('\'');
            else if (result.error.isEmpty())
                result.error = error;
            pattern.suffix += QStringLiteral("::text");
        } else if (pattern.kind == Token::Param || st.isWord(k + 1, "NULL")) {
            pattern.suffix += QStringLiteral("::text");
        } else if (result.error.isEmpty()) {
            result.error = QStringLiteral("SQL 语句执行失败:数据库服务器上 LIKE 之后只能是参数或文字常量。");
        }
    }
}

// True when the select list of the statement's first SELECT computes a value
// (a call, an aggregate): such a recordset is not written back on the server.
bool computesValues(Statement &st, int from)
{
    for (int k = 1; k < from; ++k) {
        if (st.isPunct(k, u'('))
            return true;
    }
    return false;
}

} // namespace

Translation TranslateJetSql(const QString &jet, SqlTarget target)
{
    Statement st(jet);
    collateOrderBy(st, target);
    const bool distinct = translateTop(st);
    translateDeleteStar(st);
    translateBooleans(st);

    Translation result;
    if (target == SqlTarget::Server)
        translateForServer(st, result);
    result.sql = st.text();

    // A plain SELECT ... FROM one table [WHERE ...] [ORDER BY ...] can be updated by rowid.
    if (!st.isWord(0, "SELECT") || distinct)
        return result;
    int from = -1;
    for (int k = 1; k < st.count(); ++k) {
        if (st.depth(k) == 0 && st.isWord(k, "FROM")) {
            from = k;
            break;
        }
    }
    if (from < 0 || from + 1 >= st.count())
        return result;
    const Token &table = st.at(from + 1);
    if (table.kind != Token::Word && table.kind != Token::Quoted)
        return result;
    const int next = from + 2;
    if (next < st.count() && !st.isWord(next, "WHERE") && !st.isWord(next, "ORDER")
        && !st.isWord(next, "LIMIT") && !st.isPunct(next, u';'))
        return result;
    for (int k = next; k < st.count(); ++k) {
        if (st.depth(k) == 0
            && (st.isWord(k, "GROUP") || st.isWord(k, "HAVING") || st.isWord(k, "UNION")
                || st.isWord(k, "EXCEPT") || st.isWord(k, "INTERSECT")))
            return result;
    }
    if (target == SqlTarget::Server) {
        if (computesValues(st, from))
            return result;
        result.table = asciiLower(unquote(table.text));
        result.sqlWithRowid = st.text(from, QStringLiteral(", ctid "));
        return result;
    }
    result.table = unquote(table.text);
    result.sqlWithRowid = st.text(from, QStringLiteral(", rowid "));
    return result;
}

} // namespace velmora
