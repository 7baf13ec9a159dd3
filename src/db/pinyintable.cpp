#include "pinyintable.h"

#include <QFile>

#include <unicode/utrans.h>

#include <algorithm>

// Resources of a static library are registered explicitly.
static void initPinyinResources()
{
    Q_INIT_RESOURCE(pinyin);
}

namespace velmora {

namespace {

// Lower-case ASCII syllable from ICU's toned pinyin: marks dropped, ü as v.
QByteArray plainSyllable(const QString &toned)
{
    QByteArray out;
    const QString nfd = toned.normalized(QString::NormalizationForm_D);
    for (int i = 0; i < nfd.size(); ++i) {
        const char16_t ch = nfd.at(i).toLower().unicode();
        if (ch == u'u' && i + 1 < nfd.size() && nfd.at(i + 1).unicode() == 0x0308)
            out += 'v';
        else if (ch >= u'a' && ch <= u'z')
            out += char(ch);
    }
    return out;
}

} // namespace

struct PinyinTable::Icu {
    struct Close {
        void operator()(UTransliterator *t) const { utrans_close(t); }
    };
    std::unique_ptr<UTransliterator, Close> trans;
};

const PinyinTable &PinyinTable::instance()
{
    static const PinyinTable table;
    return table;
}

PinyinTable::PinyinTable()
    : bmp_(new std::atomic<std::uint16_t>[0x10000]), maxLen_(new std::uint8_t[0x10000]()), icu_(new Icu)
{
    for (int i = 0; i < 0x10000; ++i)
        bmp_[i].store(0, std::memory_order_relaxed);
    UErrorCode status = U_ZERO_ERROR;
    icu_->trans.reset(utrans_openU(u"Han-Latin", -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status));
    if (U_FAILURE(status))
        icu_->trans.reset();

    // Syllables ICU adds later never move the list (see icuSyllable).
    syllables_.reserve(kMaxSyllables);

    initPinyinResources();
    // Our own exceptions come last, so they win over the dictionary's readings.
    std::vector<PendingPhrase> pending;
    load(QStringLiteral(":/velmora/pinyin/phrases.txt"), pending);
    load(QStringLiteral(":/velmora/pinyin/exceptions.txt"), pending);

    // The keys view into phraseText_, which is complete now.
    phraseText_.squeeze();
    phraseSyllables_.shrink_to_fit();
    phrases_.reserve(qsizetype(pending.size()));
    for (const PendingPhrase &p : pending)
        phrases_.insert(QStringView(phraseText_).mid(p.offset, p.length), p.first);
}

PinyinTable::~PinyinTable() = default;

PinyinTable::Syllable PinyinTable::intern(const QByteArray &syllable)
{
    const auto found = syllableIds_.constFind(syllable);
    if (found != syllableIds_.constEnd())
        return *found;
    const auto id = Syllable(syllables_.size());
    syllables_.push_back(syllable);
    syllableIds_.insert(syllable, id);
    return id;
}

// Lines "text<TAB>syllables apart by spaces"; '#' starts a comment.
void PinyinTable::load(const QString &resource, std::vector<PendingPhrase> &pending)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    for (const QByteArray &rawLine : data.split('\n')) {
        const QByteArray line = rawLine.left(rawLine.indexOf('#') < 0 ? rawLine.size() : rawLine.indexOf('#')).trimmed();
        const int tab = line.indexOf('\t');
        if (tab <= 0)
            continue;
        const QString text = QString::fromUtf8(line.left(tab)).trimmed();
        const QList<QByteArray> words = line.mid(tab + 1).simplified().split(' ');
        const QList<uint> points = text.toUcs4();
        if (text.isEmpty() || points.size() != words.size() || words.contains(QByteArray()))
            continue; // one syllable per character, or the line is ignored
        if (points.size() == 1) {
            const Syllable s = intern(words.front());
            if (points.front() < 0x10000)
                bmp_[points.front()].store(std::uint16_t(s + 1), std::memory_order_relaxed); // never kNone
            else
                astral_.insert(points.front(), s);
            ++characters_;
            continue;
        }
        const auto first = std::uint32_t(phraseSyllables_.size());
        for (const QByteArray &w : words)
            phraseSyllables_.push_back(intern(w));
        pending.push_back({phraseText_.size(), text.size(), first});
        phraseText_ += text;
        std::uint8_t &longest = maxLen_[text.front().unicode()];
        longest = std::uint8_t(std::max<qsizetype>(longest, std::min<qsizetype>(text.size(), 255)));
    }
}

const PinyinTable::Syllable *PinyinTable::phrase(QStringView text) const
{
    const auto found = phrases_.constFind(text);
    return found == phrases_.constEnd() ? nullptr : phraseSyllables_.data() + *found;
}

PinyinTable::Syllable PinyinTable::syllableOf(char32_t c) const
{
    if (c < 0x10000) {
        // Acquire what the release published: a syllable ICU added is in the
        // list before its number is here.
        const std::uint16_t known = bmp_[c].load(std::memory_order_acquire);
        if (known != 0)
            return known == kNone ? kNone : Syllable(known - 1);
        const Syllable s = icuSyllable(c);
        bmp_[c].store(s == kNone ? kNone : std::uint16_t(s + 1), std::memory_order_release);
        return s;
    }
    {
        std::lock_guard<std::mutex> lock(icuMutex_);
        const auto found = astral_.constFind(c);
        if (found != astral_.constEnd())
            return *found;
    }
    const Syllable s = icuSyllable(c);
    std::lock_guard<std::mutex> lock(icuMutex_);
    astral_.insert(c, s);
    return s;
}

// ICU's reading of one character; kNone when it has none. The syllable list
// grows here, under the mutex: a syllable ICU knows and the tables do not.
PinyinTable::Syllable PinyinTable::icuSyllable(char32_t c) const
{
    std::lock_guard<std::mutex> lock(icuMutex_);
    if (!icu_->trans)
        return kNone;
    const QString one = QString::fromUcs4(&c, 1);
    UChar buf[32];
    int32_t len = int32_t(one.size());
    int32_t limit = len;
    std::copy(one.constData(), one.constData() + len, reinterpret_cast<QChar *>(buf));
    UErrorCode status = U_ZERO_ERROR;
    utrans_transUChars(icu_->trans.get(), buf, &len, 32, 0, &limit, &status);
    if (U_FAILURE(status))
        return kNone;
    const QByteArray plain = plainSyllable(QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), len));
    if (plain.isEmpty())
        return kNone;
    const auto found = syllableIds_.constFind(plain);
    if (found != syllableIds_.constEnd())
        return *found;
    // Readers index the list without the lock: it must never reallocate.
    if (syllables_.size() >= kMaxSyllables)
        return kNone;
    auto &self = const_cast<PinyinTable &>(*this);
    return self.intern(plain);
}

} // namespace velmora
