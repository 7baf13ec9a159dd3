/*
 * Compiles a LIKE pattern (`*`, `?`, `#`, `[set]`, `[!set]` with `a-z` ranges) from UTF-8 into a
 * list of items, with literals case-folded and every set's ranges kept in one shared range table.
 * After parsing, `findShortcut` checks whether the pattern is one unbroken run of self-matching
 * characters with stars only at its ends; if so, `matches` compares bytes directly. Otherwise it
 * walks the items with a single backtracking point for the last star. `toRegex` turns the same
 * items into an anchored regular expression by listing every cased code point each item accepts.
 * `LiteralPrefixRange` gives a string range from a pattern's self-matching leading characters.
 */
#include "likematch.h"

#include "utf8.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <string_view>

namespace velmora {

namespace {

QString errorText(const QString &pattern, const QString &reason)
{
    return QStringLiteral("查询条件中的通配符模式无效:“%1”%2").arg(pattern, reason);
}

} // namespace

// A character no other character folds to, nor a wildcard: it matches only itself.
bool matchesOnlyItself(char32_t c)
{
    // ASCII digits and the listed code point blocks, which `FoldCase` leaves unchanged; the byte
    // shortcut and `LiteralPrefixRange` both depend on this.
    return (c >= U'0' && c <= U'9') || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0x20000 && c <= 0x3134F);
}

char32_t FoldCase(char32_t c)
{
    // Only A–Z change here, by +32: 'G' (71) becomes 'g' (103). Every non-ASCII character goes to
    // Qt's full case folding.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

bool LikePattern::compile(const QString &pattern, QString *error)
{
    const QByteArray utf8 = pattern.toUtf8();
    // Both overloads share one parser, and the error text quotes the pattern rebuilt from these
    // bytes.
    return compile(utf8.constData(), int(utf8.size()), error);
}

bool LikePattern::compile(const char *utf8, int bytes, QString *error)
{
    // Clears the previous pattern's items, ranges, shortcut and range table before parsing.
    items_.clear();
    shortcut_ = Shortcut::None;
    ranges_.clear();
    std::vector<char32_t> cps;
    // Each code point takes at least one byte, so `bytes` bounds the count.
    cps.reserve(size_t(bytes));
    const auto *p = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = p + bytes;
    while (p < end)
        cps.push_back(NextCodePoint(p, end));

    auto pushRun = [this] {
        // Consecutive stars collapse: "a**b" gives Literal, AnyRun, Literal, so the matcher needs
        // only one backtracking point.
        if (items_.empty() || items_.back().kind != Item::AnyRun)
            items_.push_back(Item{Item::AnyRun});
    };

    const size_t n = cps.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = cps[i];
        if (c == '*') {
            pushRun();
        } else if (c == '?') {
            items_.push_back(Item{Item::AnyOne});
        } else if (c == '#') {
            items_.push_back(Item{Item::Digit});
        } else if (c == '[') {
            size_t j = i + 1;
            Item set{Item::Set};
            if (j < n && cps[j] == '!') {
                set.negate = true;
                ++j;
            }
            // A set's ranges are appended to the shared `ranges_`; the item keeps only its first
            // index and count.
            set.first = std::uint32_t(ranges_.size());
            bool closed = false;
            for (; j < n; ++j) {
                const char32_t g = cps[j];
                if (g == ']') {
                    closed = true;
                    break;
                }
                // "a-z" is a range; a '-' at the start or the end of the group is plain.
                if (j + 2 < n && cps[j + 1] == '-' && cps[j + 2] != ']') {
                    const char32_t high = cps[j + 2];
                    // A reversed range such as "[z-a]" fails the compile with an error.
                    if (high < g) {
                        if (error)
                            *error = errorText(QString::fromUtf8(utf8, bytes),
                                               QStringLiteral("中的字符范围 %1-%2 起点大于终点。")
                                                   .arg(QString::fromUcs4(&g, 1), QString::fromUcs4(&high, 1)));
                        return false;
                    }
                    // Range bounds are stored as typed; `matchesSet` tries the character's folded,
                    // upper and lower forms against them.
                    ranges_.push_back({g, high});
                    j += 2;
                } else {
                    // Single characters are stored folded, so "[A]" accepts both 'A' and 'a'.
                    const char32_t f = FoldCase(g);
                    ranges_.push_back({f, f});
                }
            }
            // The loop reached the end of the pattern without meeting ']'.
            if (!closed) {
                if (error)
                    *error = errorText(QString::fromUtf8(utf8, bytes),
                                       QStringLiteral("中的“[”没有对应的“]”。"));
                return false;
            }
            set.count = std::uint32_t(ranges_.size()) - set.first;
            items_.push_back(set);
            // Leaves `i` on the ']', so the outer loop's `++i` resumes after the group.
            i = j;
        } else {
            // Literals are stored folded; `matchesOne` tests the value character and its folding
            // against them.
            items_.push_back(Item{Item::Literal, false, FoldCase(c)});
        }
    }
    findShortcut();
    return true;
}

void LikePattern::findShortcut()
{
    shortcut_ = Shortcut::None;
    needle_.clear();
    const bool leading = !items_.empty() && items_.front().kind == Item::AnyRun;
    // `items_.size() > 1` keeps a lone "*" as leading only: first 1, last 1, so no shortcut and
    // the matcher handles it.
    const bool trailing = items_.size() > 1 && items_.back().kind == Item::AnyRun;
    const size_t first = leading ? 1 : 0;
    const size_t last = items_.size() - (trailing ? 1 : 0);
    if (first >= last)
        return;
    QString literal;
    for (size_t i = first; i < last; ++i) {
        // A wildcard, a set, or any character that folding could change rules out a plain byte
        // comparison.
        if (items_[i].kind != Item::Literal || !matchesOnlyItself(items_[i].ch))
            return;
        literal += QString::fromUcs4(&items_[i].ch, 1);
    }
    needle_ = literal.toStdString();
    // "*123*" gives Contains with needle "123", "12*" gives Prefix, and "*9" gives Suffix.
    shortcut_ = leading ? (trailing ? Shortcut::Contains : Shortcut::Suffix)
                        : (trailing ? Shortcut::Prefix : Shortcut::Exact);
}

bool LikePattern::matchesSet(const Item &item, char32_t c) const
{
    bool in = false;
    const char32_t folded = FoldCase(c);
    // For ASCII, upper and lower are computed by ±32, so 'q' also tries 'Q'.
    char32_t upper = c, lower = c;
    if (c >= 0x80) {
        upper = QChar::toUpper(c);
        lower = QChar::toLower(c);
    } else if (c >= 'a' && c <= 'z') {
        upper = c - 32;
    } else if (c >= 'A' && c <= 'Z') {
        lower = c + 32;
    }
    for (std::uint32_t k = item.first; k < item.first + item.count && !in; ++k) {
        const Range &r = ranges_[k];
        in = (c >= r.low && c <= r.high) || (folded >= r.low && folded <= r.high)
            || (upper >= r.low && upper <= r.high) || (lower >= r.low && lower <= r.high);
    }
    // `negate` flips the outcome: a negated set accepts exactly what the ranges do not.
    return in != item.negate;
}

inline bool LikePattern::matchesOne(const Item &item, char32_t c) const
{
    switch (item.kind) {
    case Item::Literal:
        // `item.ch` is already folded, so comparing with the folded value character ignores case.
        return item.ch == c || item.ch == FoldCase(c);
    case Item::AnyOne:
        return true;
    case Item::Digit:
        return c >= '0' && c <= '9';
    case Item::Set:
        return matchesSet(item, c);
    case Item::AnyRun:
        // AnyRun is consumed in `matches` before `matchesOne` is reached, so it never matches a
        // single character here.
        break;
    }
    return false;
}

bool LikePattern::matches(const char *utf8, int bytes) const
{
    if (shortcut_ != Shortcut::None) {
        // UTF-8 keeps characters apart: bytes found are the characters found.
        const std::string_view value(utf8, size_t(bytes));
        switch (shortcut_) {
        case Shortcut::Exact:
            return value == needle_;
        case Shortcut::Prefix:
            // `substr` stops at the value's end, so a value shorter than the needle compares
            // unequal.
            return value.substr(0, needle_.size()) == needle_;
        case Shortcut::Suffix:
            return value.size() >= needle_.size() && value.substr(value.size() - needle_.size()) == needle_;
        default:
            return value.find(needle_) != std::string_view::npos;
        }
    }
    const auto *v = reinterpret_cast<const unsigned char *>(utf8);
    const auto *end = v + bytes;
    const size_t n = items_.size();
    size_t pi = 0;
    // Backtracking point: the item after the last '*' and the value position it resumes at.
    size_t starItem = SIZE_MAX;
    const unsigned char *starValue = nullptr;

    while (v < end) {
        // A star records where to resume. For "a*b" on "axb": 'x' fails against 'b', the star
        // takes 'x', and 'b' then matches.
        if (pi < n && items_[pi].kind == Item::AnyRun) {
            starItem = ++pi;
            starValue = v;
            continue;
        }
        const char32_t c = NextCodePoint(v, end);
        if (pi < n && matchesOne(items_[pi], c)) {
            ++pi;
            continue;
        }
        // A mismatch before any star has been seen cannot be undone.
        if (starItem == SIZE_MAX)
            return false;
        // Let the last '*' take one more character and try again from there.
        pi = starItem;
        v = starValue;
        NextCodePoint(v, end);
        starValue = v;
    }
    // Trailing stars match the empty rest of the value.
    while (pi < n && items_[pi].kind == Item::AnyRun)
        ++pi;
    return pi == n;
}

namespace {

// Code points whose case mapping or folding is not the code point itself; no
// character past U+1FFFF has one.
const std::vector<char32_t> &casedCodePoints()
{
    // Built once on first use by testing every code point up to U+1FFFF.
    static const std::vector<char32_t> cased = [] {
        std::vector<char32_t> out;
        for (char32_t c = 0; c <= 0x1FFFF; ++c) {
            if (FoldCase(c) != c || QChar::toUpper(c) != c || QChar::toLower(c) != c)
                out.push_back(c);
        }
        return out;
    }();
    return cased;
}

// One code point as a regular-expression escape, safe inside and outside brackets.
QString regexChar(char32_t c)
{
    // Letters and digits go in as they are; every other code point becomes a four- or eight-digit
    // hex escape, so no character has a regex meaning.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return QString(QChar(char16_t(c)));
    if (c <= 0xFFFF)
        return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    return QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
}

// A bracket expression of single code points and ranges.
QString bracket(std::vector<char32_t> singles, const std::vector<std::pair<char32_t, char32_t>> &ranges, bool negate)
{
    std::sort(singles.begin(), singles.end());
    // Duplicates are removed, since a set's own characters and its cased characters can overlap.
    singles.erase(std::unique(singles.begin(), singles.end()), singles.end());
    // A single character needs no brackets.
    if (singles.size() == 1 && ranges.empty() && !negate)
        return regexChar(singles.front());
    if (singles.empty() && ranges.empty())
        // No character at all, or (negated) any character. A value never holds U+0000.
        return negate ? QStringLiteral(".") : QStringLiteral("[^\\u0001-\\U0010ffff]");
    QString out = negate ? QStringLiteral("[^") : QStringLiteral("[");
    for (char32_t c : singles)
        out += regexChar(c);
    for (const auto &r : ranges)
        out += regexChar(r.first) + QLatin1Char('-') + regexChar(r.second);
    return out + QLatin1Char(']');
}

} // namespace

QString LikePattern::toRegex() const
{
    const std::vector<char32_t> &cased = casedCodePoints();
    QString out = QStringLiteral("^");
    for (const Item &item : items_) {
        switch (item.kind) {
        case Item::AnyRun:
            out += QStringLiteral(".*");
            break;
        case Item::AnyOne:
            out += QLatin1Char('.');
            break;
        case Item::Digit:
            out += QStringLiteral("[0-9]");
            break;
        case Item::Literal: {
            // matchesOne: the character itself, or any whose folding is it.
            std::vector<char32_t> singles{item.ch};
            for (char32_t c : cased) {
                if (FoldCase(c) == item.ch)
                    singles.push_back(c);
            }
            out += bracket(std::move(singles), {}, false);
            break;
        }
        case Item::Set: {
            // matchesSet: the ranges, and every cased character whose folding
            // or upper or lower case falls in one of them.
            std::vector<std::pair<char32_t, char32_t>> ranges;
            std::vector<char32_t> singles;
            for (std::uint32_t k = item.first; k < item.first + item.count; ++k) {
                const Range &r = ranges_[k];
                if (r.low == r.high)
                    singles.push_back(r.low);
                else
                    ranges.emplace_back(r.low, r.high);
            }
            for (char32_t c : cased) {
                // Uses a non-negated copy of the set to collect cased characters `matchesSet`
                // would accept through their other forms; `bracket` applies the negation.
                if (matchesSet(Item{Item::Set, false, 0, item.first, item.count}, c))
                    singles.push_back(c);
            }
            out += bracket(std::move(singles), ranges, item.negate);
            break;
        }
        }
    }
    // Anchored at both ends, so the whole value must match, as in `matches`.
    return out + QLatin1Char('$');
}

bool LikePattern::matches(const QString &value) const
{
    // The value goes through the same UTF-8 matcher as the byte overload.
    const QByteArray utf8 = value.toUtf8();
    return matches(utf8.constData(), int(utf8.size()));
}

std::optional<PrefixRange> LiteralPrefixRange(const QString &pattern)
{
    std::u32string prefix;
    for (const char32_t c : pattern.toUcs4()) {
        // Stops at the first character that could match anything other than itself. "12#" keeps
        // "12"; for "123*", low is "123" and high is "124".
        if (!matchesOnlyItself(c))
            break;
        prefix += c;
    }
    if (prefix.empty())
        return std::nullopt;
    PrefixRange range;
    range.low = QString::fromUcs4(prefix.data(), qsizetype(prefix.size()));
    prefix.back() += 1; // still a valid code point: none of the blocks ends at a surrogate
    range.high = QString::fromUcs4(prefix.data(), qsizetype(prefix.size()));
    return range;
}

} // namespace velmora
