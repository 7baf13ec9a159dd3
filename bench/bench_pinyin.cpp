// Pinyin readings of names:
//  1. accuracy on lists of drug names heavy in polyphonic characters
//     (bench/data/pinyin-drugnames*.txt; the one named -check was not used to
//     write our exceptions): ReadName against ICU's Han-Latin reading each
//     character on its own, per name and per syllable, with the names read wrong;
//  2. speed: names read per second (reading, code and sort key), over the
//     list's names of 4 to 10 characters, once the table is loaded;
//  3. the table: its entries, load time and the memory it takes.
// Usage: bench_pinyin [list file...]

#include "db/pinyin.h"
#include "db/pinyintable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <unicode/utrans.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

using namespace velmora;

namespace {

struct Case {
    QString name, reading;
};

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The per-character reading ICU alone gives: each Chinese character its
// Han-Latin syllable, toneless, ü as v; Latin letters and digits as words.
class IcuReader {
public:
    IcuReader()
    {
        UErrorCode status = U_ZERO_ERROR;
        trans_.reset(utrans_openU(u"Han-Latin", -1, UTRANS_FORWARD, nullptr, 0, nullptr, &status));
    }

    QString read(const QString &text) const
    {
        QStringList words;
        QString latin;
        for (const char32_t c : text.toUcs4()) {
            if (QChar::script(c) == QChar::Script_Han) {
                if (!latin.isEmpty())
                    words << latin;
                latin.clear();
                words << syllable(c);
            } else if (c < 0x80 && QChar::isLetterOrNumber(c)) {
                latin += QChar(QChar::toLower(c));
            } else {
                if (!latin.isEmpty())
                    words << latin;
                latin.clear();
            }
        }
        if (!latin.isEmpty())
            words << latin;
        return words.join(u' ');
    }

private:
    QString syllable(char32_t c) const
    {
        QString one = QString::fromUcs4(&c, 1);
        UChar buf[32];
        int32_t len = int32_t(one.size()), limit = len;
        std::copy(one.constData(), one.constData() + len, reinterpret_cast<QChar *>(buf));
        UErrorCode status = U_ZERO_ERROR;
        utrans_transUChars(trans_.get(), buf, &len, 32, 0, &limit, &status);
        const QString nfd = QString::fromUtf16(reinterpret_cast<const char16_t *>(buf), len).normalized(QString::NormalizationForm_D);
        QString out;
        for (int i = 0; i < nfd.size(); ++i) {
            if (nfd.at(i) == u'u' && i + 1 < nfd.size() && nfd.at(i + 1).unicode() == 0x0308)
                out += u'v';
            else if (nfd.at(i) >= u'a' && nfd.at(i) <= u'z')
                out += nfd.at(i);
        }
        return out;
    }

    struct Close {
        void operator()(UTransliterator *t) const { utrans_close(t); }
    };
    std::unique_ptr<UTransliterator, Close> trans_;
};

struct Score {
    int names = 0, syllables = 0, total = 0;
};

void count(Score &score, const QString &got, const QString &want)
{
    score.names += got == want;
    const QStringList g = got.split(u' '), w = want.split(u' ');
    for (int i = 0; i < w.size(); ++i)
        score.syllables += i < g.size() && g[i] == w[i];
    score.total += int(w.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths << QString::fromLocal8Bit(argv[i]);
    if (paths.isEmpty())
        paths = QStringList{QStringLiteral(VELMORA_PINYIN_LIST), QStringLiteral(VELMORA_PINYIN_CHECK_LIST)};
    std::vector<std::vector<Case>> lists;
    for (const QString &path : paths) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "bench_pinyin: cannot read %s\n", qPrintable(path));
            return 1;
        }
        lists.emplace_back();
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QStringList cols = line.split(u'\t');
            if (cols.size() == 2 && !line.startsWith(u'#'))
                lists.back().push_back({cols[0], cols[1]});
        }
    }

    // ICU's transliterator first, on its own: the table opens one too, and
    // ICU keeps the rules it has built.
    long before = residentKb();
    QElapsedTimer load;
    load.start();
    IcuReader icu;
    std::printf("ICU Han-Latin: opened in %.1f ms, RSS +%ld KB\n", load.nsecsElapsed() / 1e6, residentKb() - before);
    before = residentKb();
    load.restart();
    const PinyinTable &table = PinyinTable::instance();
    std::printf("table: %d characters, %d phrases; loaded in %.1f ms, RSS +%ld KB\n",
                table.characterCount(), table.phraseCount(), load.nsecsElapsed() / 1e6, residentKb() - before);

    const auto pct = [](int n, int of) { return of ? 100.0 * n / of : 0.0; };
    for (std::size_t l = 0; l < lists.size(); ++l) {
        Score ours, plain;
        for (const Case &c : lists[l]) {
            const QString got = ReadName(c.name).reading;
            count(ours, got, c.reading);
            count(plain, icu.read(c.name), c.reading);
            if (got != c.reading)
                std::printf("  wrong: %s  %s  (want %s)\n", qPrintable(c.name), qPrintable(got), qPrintable(c.reading));
        }
        const int n = int(lists[l].size());
        std::printf("%s, %d names: ReadName %.1f%% of names, %.1f%% of syllables; "
                    "ICU per character %.1f%% of names, %.1f%% of syllables\n",
                    qPrintable(paths[int(l)].section(u'/', -1)), n, pct(ours.names, n), pct(ours.syllables, ours.total),
                    pct(plain.names, n), pct(plain.syllables, plain.total));
    }

    std::vector<QString> typical;
    for (const auto &list : lists)
        for (const Case &c : list)
            if (c.name.size() >= 4 && c.name.size() <= 10)
                typical.push_back(c.name);
    const int kNames = 1000000;
    std::size_t keyBytes = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kNames; ++i)
        keyBytes += std::size_t(ReadName(typical[std::size_t(i) % typical.size()]).sortKey.size());
    const double secs = timer.nsecsElapsed() / 1e9;
    std::printf("speed: %d names of 4-10 characters in %.2f s: %.0f names/s (%.0f key bytes a name)\n",
                kNames, secs, kNames / secs, double(keyBytes) / kNames);
    std::printf("RSS at the end: %ld KB\n", residentKb());
    return 0;
}
