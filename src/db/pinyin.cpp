#include "pinyin.h"

#include "likematch.h"
#include "pinyintable.h"

#include <unicode/ucol.h>

#include <memory>
#include <vector>

namespace velmora {

namespace {

// Byte that starts each element of a sort key; the lower, the earlier.
enum : char {
    kEnd = 0x00,
    kOther = 0x01, // punctuation, blanks, other scripts
    kLatin = 0x02, // Latin letters and digits
    kHan = 0x03,   // a Chinese character's syllable
};

bool isHan(char32_t c)
{
    return QChar::script(c) == QChar::Script_Han;
}

// A Latin letter or digit as LIKE folds it; 0 for anything else.
char latinOf(char32_t c)
{
    const char32_t f = FoldCase(c);
    return ((f >= U'a' && f <= U'z') || (f >= U'0' && f <= U'9')) ? char(f) : 0;
}

// The Chinese collator for ties; its const calls are thread-safe.
class Collator {
public:
    Collator()
    {
        UErrorCode status = U_ZERO_ERROR;
        coll_.reset(ucol_open("zh_CN", &status));
        if (U_FAILURE(status))
            coll_.reset();
    }

    void appendKey(const QString &text, QByteArray &key) const
    {
        if (!coll_)
            return;
        // constData, not utf16(): that one may write a terminating zero into
        // the caller's string, which another thread may be reading.
        const auto *u = reinterpret_cast<const UChar *>(text.constData());
        const int start = key.size();
        key.resize(start + 64);
        int len = ucol_getSortKey(coll_.get(), u, int32_t(text.size()), reinterpret_cast<uint8_t *>(key.data() + start), 64);
        if (len > 64) {
            key.resize(start + len);
            len = ucol_getSortKey(coll_.get(), u, int32_t(text.size()), reinterpret_cast<uint8_t *>(key.data() + start), len);
        }
        key.resize(start + len);
    }

private:
    struct Close {
        void operator()(UCollator *c) const { ucol_close(c); }
    };
    std::unique_ptr<UCollator, Close> coll_;
};

const Collator &collator()
{
    static const Collator c;
    return c;
}

using Syllable = PinyinTable::Syllable;

// The syllables of a run of Chinese characters, one per character (kNone for
// one without a reading). The run is cut into the fewest pieces, a piece being
// a phrase of the table or one character; among cuts as short, the longer
// piece comes first. Phrases read as listed, single characters as usual.
// scripts/pinyin/make-phrase-table.py cuts the same way to choose the phrases.
void readRun(const PinyinTable &table, QStringView run, std::vector<Syllable> &out)
{
    const int n = int(run.size());
    // pieces[i]: fewest pieces covering [i, n); step[i]: length of the first.
    thread_local std::vector<int> pieces, step;
    pieces.assign(n + 1, 0);
    step.assign(n + 1, 1);
    for (int i = n - 1; i >= 0; --i) {
        if (run.at(i).isLowSurrogate()) {
            pieces[i] = pieces[i + 1];
            continue;
        }
        const int unit = run.at(i).isHighSurrogate() && i + 1 < n ? 2 : 1;
        pieces[i] = pieces[i + unit] + 1;
        step[i] = unit;
        for (int len = std::min(table.longestPhraseFrom(run.at(i).unicode()), n - i); len > unit; --len) {
            if (pieces[i + len] + 1 < pieces[i] && table.phrase(run.mid(i, len))) {
                pieces[i] = pieces[i + len] + 1;
                step[i] = len;
            }
        }
    }
    for (int i = 0; i < n; i += step[i]) {
        const int unit = run.at(i).isHighSurrogate() && i + 1 < n ? 2 : 1;
        if (step[i] == unit) {
            out.push_back(table.syllableOf(unit == 2 ? QChar::surrogateToUcs4(run.at(i), run.at(i + 1)) : run.at(i).unicode()));
            continue;
        }
        const Syllable *listed = table.phrase(run.mid(i, step[i]));
        for (int k = i; k < i + step[i]; ++k)
            if (!run.at(k).isLowSurrogate())
                out.push_back(*listed++);
    }
}

} // namespace

NameReading ReadName(const QString &text)
{
    const PinyinTable &table = PinyinTable::instance();
    NameReading out;
    thread_local std::vector<Syllable> syllables;
    bool inWord = false; // the last thing written to the reading is a Latin run
    const auto startWord = [&out] {
        if (!out.reading.isEmpty())
            out.reading += u' ';
    };
    out.sortKey.reserve(text.size() * 8 + 64);
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < n
            ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const int units = c >= 0x10000 ? 2 : 1;
        if (isHan(c)) {
            int end = i + units;
            while (end < n) {
                const char32_t d = text.at(end).isHighSurrogate() && end + 1 < n
                    ? QChar::surrogateToUcs4(text.at(end), text.at(end + 1)) : text.at(end).unicode();
                if (!isHan(d))
                    break;
                end += d >= 0x10000 ? 2 : 1;
            }
            syllables.clear();
            readRun(table, QStringView(text).mid(i, end - i), syllables);
            int at = i;
            for (const Syllable s : syllables) {
                const int width = text.at(at).isHighSurrogate() && at + 1 < end ? 2 : 1;
                out.sortKey += char(kHan);
                if (s == PinyinTable::kNone) {
                    // A character without a known reading sorts after every reading.
                    out.sortKey += '\x7f';
                    out.sortKey += text.mid(at, width).toUtf8();
                } else {
                    const QByteArray &letters = table.text(s);
                    startWord();
                    out.reading += QLatin1String(letters);
                    out.code += QLatin1Char(letters.at(0));
                    out.sortKey += letters;
                }
                at += width;
            }
            inWord = false;
            i = end;
            continue;
        }
        if (const char l = latinOf(c)) {
            if (!inWord)
                startWord();
            inWord = true;
            out.reading += QLatin1Char(l);
            out.code += QLatin1Char(l);
            out.sortKey += char(kLatin);
            out.sortKey += l;
        } else {
            inWord = false;
            out.sortKey += char(kOther);
            out.sortKey += text.mid(i, units).toUtf8();
        }
        i += units;
    }
    out.sortKey += char(kEnd);
    collator().appendKey(text, out.sortKey);
    out.sortKey += text.toUtf8();
    return out;
}

} // namespace velmora
