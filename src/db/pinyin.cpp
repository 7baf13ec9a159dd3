#include "pinyin.h"

#include "likematch.h"

#include <QHash>
#include <QStringList>

#include <unicode/ucol.h>
#include <unicode/utrans.h>

#include <memory>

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

// Lower-case ASCII syllable from ICU's toned pinyin: marks dropped, ü as v.
QString plainSyllable(const QString &toned)
{
    QString out;
    const QString nfd = toned.normalized(QString::NormalizationForm_D);
    for (int i = 0; i < nfd.size(); ++i) {
        const QChar ch = nfd.at(i);
        if (ch == u'u' && i + 1 < nfd.size() && nfd.at(i + 1).unicode() == 0x0308) {
            out += u'v';
            continue;
        }
        const char l = latinOf(ch.unicode());
        if (l >= 'a')
            out += QLatin1Char(l);
    }
    return out;
}

class Readers {
public:
    Readers()
    {
        UErrorCode status = U_ZERO_ERROR;
        const UChar id[] = u"Han-Latin";
        trans_.reset(utrans_openU(id, -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status));
        if (U_FAILURE(status))
            trans_.reset();
        status = U_ZERO_ERROR;
        coll_.reset(ucol_open("zh_CN", &status));
        if (U_FAILURE(status))
            coll_.reset();
    }

    // The syllable of one Chinese character on its own; empty when ICU has none.
    QString syllable(char32_t c)
    {
        const auto found = cache_.constFind(c);
        if (found != cache_.constEnd())
            return *found;
        QString result;
        if (trans_) {
            UChar buf[32];
            const QString one = QString::fromUcs4(&c, 1);
            int32_t len = int32_t(one.size());
            int32_t limit = len;
            std::copy(one.utf16(), one.utf16() + len, buf);
            UErrorCode status = U_ZERO_ERROR;
            utrans_transUChars(trans_.get(), buf, &len, 32, 0, &limit, &status);
            if (U_SUCCESS(status))
                result = plainSyllable(QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), len));
        }
        cache_.insert(c, result);
        return result;
    }

    void appendCollationKey(const QString &text, QByteArray &key) const
    {
        if (!coll_)
            return;
        const auto *u = reinterpret_cast<const UChar *>(text.utf16());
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
    struct CloseTrans { void operator()(UTransliterator *t) const { utrans_close(t); } };
    struct CloseColl { void operator()(UCollator *c) const { ucol_close(c); } };
    std::unique_ptr<UTransliterator, CloseTrans> trans_;
    std::unique_ptr<UCollator, CloseColl> coll_;
    QHash<char32_t, QString> cache_;
};

Readers &readers()
{
    static Readers r;
    return r;
}

} // namespace

NameReading ReadName(const QString &text)
{
    Readers &r = readers();
    NameReading out;
    QStringList words;
    QString latinRun;
    const auto endRun = [&] {
        if (!latinRun.isEmpty())
            words << latinRun;
        latinRun.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        if (isHan(c)) {
            endRun();
            const QString s = r.syllable(c);
            if (s.isEmpty()) {
                // A character without a known reading sorts after every reading.
                out.sortKey += char(kHan);
                out.sortKey += '\x7f';
                out.sortKey += QString::fromUcs4(&c, 1).toUtf8();
                continue;
            }
            words << s;
            out.code += s.at(0);
            out.sortKey += char(kHan);
            out.sortKey += s.toLatin1();
        } else if (const char l = latinOf(c)) {
            latinRun += QLatin1Char(l);
            out.code += QLatin1Char(l);
            out.sortKey += char(kLatin);
            out.sortKey += l;
        } else {
            endRun();
            out.sortKey += char(kOther);
            out.sortKey += QString::fromUcs4(&c, 1).toUtf8();
        }
    }
    endRun();
    out.reading = words.join(u' ');
    out.sortKey += char(kEnd);
    r.appendCollationKey(text, out.sortKey);
    out.sortKey += text.toUtf8();
    return out;
}

} // namespace velmora
