#pragma once
// The reading table behind ReadName: each Chinese character's usual syllable
// and the phrases whose characters read otherwise, loaded once from the
// compiled-in tables (src/db/pinyin/) with ICU's Han-Latin for characters
// they leave out. Internal to the pinyin readings.

#include <QHash>
#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velmora {

class PinyinTable {
public:
    using Syllable = std::uint16_t; // index into the syllable list; kNone when unknown
    static constexpr Syllable kNone = 0xffff;

    // The table, loaded on first use; safe to call from any thread.
    static const PinyinTable &instance();

    // The syllable of one Chinese character read on its own.
    Syllable syllableOf(char32_t c) const;
    // A phrase's syllables, one per character, or nullptr when the text is no phrase.
    const Syllable *phrase(QStringView text) const;
    // The longest phrase starting with this UTF-16 unit, in units; 0 for none.
    int longestPhraseFrom(char16_t first) const { return maxLen_[first]; }
    // Lower-case ASCII letters of a syllable.
    const QByteArray &text(Syllable s) const { return syllables_[s]; }

    // Sizes, for the benchmark's report.
    int characterCount() const { return characters_; }
    int phraseCount() const { return int(phrases_.size()); }

private:
    struct PendingPhrase {
        qsizetype offset, length; // in phraseText_
        std::uint32_t first;      // in phraseSyllables_
    };
    static constexpr std::size_t kMaxSyllables = 2048;

    PinyinTable();
    Syllable intern(const QByteArray &syllable);
    void load(const QString &resource, std::vector<PendingPhrase> &pending);
    Syllable icuSyllable(char32_t c) const;

    std::vector<QByteArray> syllables_;
    QHash<QByteArray, Syllable> syllableIds_;
    // Characters of the Basic Multilingual Plane: syllable + 1, 0 while not yet
    // asked of ICU, kNone when it has none. Others in a map under the mutex.
    std::unique_ptr<std::atomic<std::uint16_t>[]> bmp_;
    mutable QHash<char32_t, Syllable> astral_;
    mutable std::mutex icuMutex_;
    // Phrase texts side by side in one string; each key views into it and
    // maps to the phrase's first syllable in phraseSyllables_.
    QString phraseText_;
    std::vector<Syllable> phraseSyllables_;
    QHash<QStringView, std::uint32_t> phrases_;
    std::unique_ptr<std::uint8_t[]> maxLen_;
    int characters_ = 0;

    struct Icu;
    std::unique_ptr<Icu> icu_;

public:
    ~PinyinTable();
};

} // namespace velmora
