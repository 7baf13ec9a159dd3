#pragma once
// The LIKE matcher of the program's queries: the pattern covers the whole value;
// '*' any run, '?' one character, '#' one digit, '[...]' a character set
// ('[!...]' negated, 'a-z' ranges); letter case is ignored for every alphabet.
// Characters are Unicode code points. Values and patterns are UTF-8.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class LikePattern {
public:
    // Compiles a pattern; on an invalid pattern returns false and sets *error
    // to a Chinese sentence naming the fault.
    bool compile(const char *utf8, int bytes, QString *error);
    bool compile(const QString &pattern, QString *error);

    bool matches(const char *utf8, int bytes) const;
    bool matches(const QString &value) const;

    // The compiled pattern as an anchored regular expression (PostgreSQL's
    // advanced syntax) that matches exactly the values matches() accepts. Letter
    // case is spelled out in the expression (every character that folds or maps
    // to a pattern character is listed), so it needs no case-insensitive flag
    // and does not depend on the server's locale.
    QString toRegex() const;

private:
    struct Item {
        enum Kind : std::uint8_t { Literal, AnyOne, Digit, AnyRun, Set } kind;
        bool negate = false;
        char32_t ch = 0;                     // Literal: the case-folded character
        std::uint32_t first = 0, count = 0;  // Set: its ranges in ranges_
    };
    struct Range {
        char32_t low, high;
    };

    bool matchesSet(const Item &item, char32_t c) const;
    bool matchesOne(const Item &item, char32_t c) const;
    void findShortcut();

    std::vector<Item> items_;
    std::vector<Range> ranges_;
    // A pattern of characters that match only themselves, with '*' at none,
    // one or both ends (阿莫*, *西林*), is matched on the UTF-8 bytes at once.
    enum class Shortcut : std::uint8_t { None, Exact, Prefix, Suffix, Contains } shortcut_ = Shortcut::None;
    std::string needle_;
};

// Case folding of one code point, as the matcher compares characters.
char32_t FoldCase(char32_t c);

// The values a pattern can match all begin with its leading characters when
// those match only themselves (Chinese characters and ASCII digits): such a
// pattern gets the range [low, high) of code-point (UTF-8 byte) order that
// holds them, so a condition on it beside the LIKE lets an index find the rows.
// Nothing for a pattern that begins otherwise (a letter, which case folding
// pairs with others, or a wildcard).
struct PrefixRange {
    QString low, high;
};
std::optional<PrefixRange> LiteralPrefixRange(const QString &pattern);

} // namespace velmora
