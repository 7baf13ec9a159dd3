#pragma once
// Pinyin readings of Chinese name values: the reading, the pinyin code
// (拼音码) pharmacists type, and the byte-comparable key the lists sort by.

#include <QByteArray>
#include <QString>

namespace velmora {

struct NameReading {
    // Syllables in lower case without tones, one per Chinese character, apart
    // by a space; a run of Latin letters and digits is one word, case-folded:
    // 长春新碱 -> "chang chun xin jian", 维生素B12 -> "wei sheng su b12".
    QString reading;
    // The first letter of each syllable; Latin letters and digits kept as they
    // are (case-folded as LIKE folds them), anything else left out: "ccxj", "wssb12".
    QString code;
    // Compared byte by byte: names starting with digits or Latin letters first,
    // then Chinese ones in the order of their readings syllable by syllable;
    // ties by the Chinese collation, then by the text itself. Distinct texts
    // have distinct keys.
    QByteArray sortKey;
};

// The reading, code and key of a name. An empty text has an empty reading and
// code and the smallest key.
NameReading ReadName(const QString &text);

} // namespace velmora
