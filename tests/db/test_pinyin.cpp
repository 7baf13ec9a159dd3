// Pinyin readings of names: phrase-aware readings of drug words (polyphones
// read as in the phrase), the pinyin code, and the order of the sort keys.

#include "db/pinyin.h"

#include <QtTest>

#include <algorithm>
#include <thread>

using namespace velmora;

class TestPinyin : public QObject {
    Q_OBJECT

private slots:
    void readings_data();
    void readings();
    void order();
    void sameInEveryThread();
};

void TestPinyin::readings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("code");

    auto row = [](const char *text, const char *reading, const char *code) {
        QTest::addRow("%s", text) << QString::fromUtf8(text) << QString::fromLatin1(reading) << QString::fromLatin1(code);
    };
    // Polyphones read as in the drug word, not as the character alone.
    row("重组人胰岛素", "chong zu ren yi dao su", "czryds");
    row("重庆药友", "chong qing yao you", "cqyy");
    row("长春新碱", "chang chun xin jian", "ccxj");
    row("长春长生", "chang chun chang sheng", "cccs");
    row("生长抑素", "sheng zhang yi su", "szys");
    row("还原型谷胱甘肽", "huan yuan xing gu guang gan tai", "hyxgggt");
    row("参麦注射液", "shen mai zhu she ye", "smzsy");
    row("参苓白术散", "shen ling bai zhu san", "slbzs");
    row("地塞米松", "di sai mi song", "dsms");
    row("地高辛", "di gao xin", "dgx");
    row("阿胶", "e jiao", "ej");
    row("东阿阿胶", "dong e e jiao", "deej");
    row("阿莫西林", "a mo xi lin", "amxl");
    row("白术", "bai zhu", "bz");
    row("枸橼酸钾", "ju yuan suan jia", "jysj");
    row("枸杞子", "gou qi zi", "gqz");
    row("调经促孕丸", "tiao jing cu yun wan", "tjcyw");
    row("厚朴", "hou po", "hp");
    row("片仔癀", "pian zai huang", "pzh");
    // Our exception makes 参 shen; the dictionary's phrases still read can.
    row("参加", "can jia", "cj");
    // Latin letters and digits stay, one word per run, case-folded.
    row("维生素B12", "wei sheng su b12", "wssb12");
    row("阿司匹林 100mg", "a si pi lin 100mg", "aspl100mg");
    row("VC银翘片", "vc yin qiao pian", "vcyqp");
    row("复方阿胶浆(口服液)", "fu fang e jiao jiang kou fu ye", "ffejjkfy");
    // The Kelvin sign folds to k as in LIKE; full-width letters are no Latin
    // letters for LIKE, and no part of the code.
    row("维生素\u212a1", "wei sheng su k1", "wssk1");
    row("维生素Ｃ", "wei sheng su", "wss");
    // A character without any known reading is left out.
    row("𠮷野家", "ye jia", "yj");
    row("", "", "");
    row("（）-、·", "", "");
}

void TestPinyin::readings()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QFETCH(QString, code);
    const NameReading got = ReadName(text);
    QCOMPARE(got.reading, reading);
    QCOMPARE(got.code, code);
}

// The lists' order: the empty text, digits and Latin letters first, then
// Chinese by reading syllable by syllable (polyphones under the letter of the
// phrase's reading), ties by the Chinese collation.
void TestPinyin::order()
{
    const QStringList expected = {
        QString(),
        QStringLiteral("999感冒灵"),
        QStringLiteral("B族维生素"),
        QStringLiteral("VC银翘片"),
        QStringLiteral("阿莫西林"),
        QStringLiteral("阿司匹林"),
        QStringLiteral("白术"),
        QStringLiteral("长春新碱"),
        QStringLiteral("重组人胰岛素"),
        QStringLiteral("大黄"),
        QStringLiteral("丹宁片"), // dān before dǎn: the collation breaks the tie
        QStringLiteral("胆宁片"),
        QStringLiteral("地高辛"),
        QStringLiteral("地塞米松"),
        QStringLiteral("东阿阿胶"),
        QStringLiteral("阿胶"),
        QStringLiteral("枸杞子"),
        QStringLiteral("还原型谷胱甘肽"),
        QStringLiteral("枸橼酸钾"),
        QStringLiteral("参麦注射液"),
        QStringLiteral("生长抑素"),
        QStringLiteral("调经促孕丸"),
        QStringLiteral("西安杨森"), // xi an before xian: syllables compare one by one
        QStringLiteral("仙灵骨葆"),
        QStringLiteral("𠮷野家"), // no reading: after every reading
    };
    QStringList sorted = expected;
    std::reverse(sorted.begin(), sorted.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return ReadName(a).sortKey < ReadName(b).sortKey; });
    QCOMPARE(sorted, expected);
    // Distinct texts have distinct keys, even when they read alike.
    QVERIFY(ReadName(QStringLiteral("维生素C")).sortKey != ReadName(QStringLiteral("维生素c")).sortKey);
}

// The table is loaded and filled once for everyone: threads reading at the
// same time get the readings one thread gets.
void TestPinyin::sameInEveryThread()
{
    const QStringList names = {QStringLiteral("重组人胰岛素"), QStringLiteral("长春新碱"), QStringLiteral("还原型谷胱甘肽"),
                               QStringLiteral("龘靐齉爩"), QStringLiteral("𠮷野家"), QStringLiteral("维生素B12")};
    std::vector<QStringList> got(4);
    std::vector<std::thread> threads;
    for (auto &out : got)
        threads.emplace_back([&names, &out] {
            for (int round = 0; round < 50; ++round)
                for (const QString &n : names)
                    if (round == 0)
                        out << ReadName(n).reading;
                    else if (ReadName(n).reading != out[names.indexOf(n)])
                        out << QStringLiteral("changed: ") + n;
        });
    for (auto &t : threads)
        t.join();
    QStringList once;
    for (const QString &n : names)
        once << ReadName(n).reading;
    for (const QStringList &out : got)
        QCOMPARE(out, once);
}

QTEST_GUILESS_MAIN(TestPinyin)
#include "test_pinyin.moc"
