/*
 * Builds and caches SQLCipher-encrypted test catalogues, keyed by product count, section length,
 * generator version and page size. A seeded xorshift generator drives everything, so the same
 * inputs always give the same file. A pool of demonstration sentences supplies section text, and
 * random ideographs and Latin words supply names. CachedCatalogue returns an existing file,
 * converts one stored with the old page size, or creates the schema through the program's own
 * engine. It then fills the rows over a raw SQLite handle and rebuilds the section index. Each new
 * file is written under a ".part" name and renamed only when finished.
 */
#include "catalogue.h"

#include "db/engine.h"
#include "db/fulltext.h"
#include "db/schema.h"
#include "demo_catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::bench {

const char kBenchPassword[] = "bench-catalogue";

namespace {
const int kGeneratorVersion = 3; // raise when the generated content changes
}

namespace {

class Rng {
public:
    // Xorshift never leaves zero, so a zero seed is replaced by 1.
    explicit Rng(std::uint64_t seed) : s_(seed ? seed : 1) {}
    std::uint64_t next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    // Uniform in [low, high].
    int between(int low, int high) { return low + int(next() % std::uint64_t(high - low + 1)); }

private:
    std::uint64_t s_;
};

// For example, U+4E00 gives E4 B8 80. Code points below U+0800 or above U+FFFF would be encoded
// wrongly, so every caller stays within the CJK range.
void AppendUtf8(std::string &out, char32_t c) // BMP code points from U+0800 up: three bytes
{
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
}

// Monograph text made of the demonstration catalogue's sentences in random
// order: real pharmacy wording (so a search meets the vocabulary and hit rates of
// real sections), Chinese with Latin names and figures mixed in. Slices are cut
// at character boundaries.
class TextPool {
public:
    explicit TextPool(Rng &rng, int chars = 1 << 21)
    {
        std::vector<std::string> sentences;
        auto add = [&](const char *text) {
            if (!text)
                return;
            const std::string all(text);
            size_t from = 0;
            // The full stop is three bytes in UTF-8, hence the +3: each sentence keeps its own
            // stop.
            for (size_t at = all.find("。"); at != std::string::npos; at = all.find("。", from)) {
                sentences.push_back(all.substr(from, at + 3 - from));
                from = at + 3;
            }
            // A tail with no stop still becomes a sentence, with one appended.
            if (from < all.size())
                sentences.push_back(all.substr(from) + "。");
        };
        for (const auto *list : {&tool::DemoProductsAntiInfective(), &tool::DemoProductsChronic()})
            for (const tool::DemoProduct &p : *list) {
                for (const char *t : {p.ingredient, p.indications, p.contraindications, p.precautions,
                                      p.adverseReactions, p.interactions, p.properties})
                    add(t);
                for (const tool::DemoForm &f : p.forms)
                    for (const char *t : {f.composition, f.usage, f.packaging, f.price, f.storage})
                        add(t);
            }
        // Whole sentences are appended until at least chars characters are recorded, so the pool
        // may overshoot. starts_ notes every byte that is not a UTF-8 continuation byte
        // (10xxxxxx).
        while (int(starts_.size()) < chars) {
            const std::string &sentence = sentences[size_t(rng.between(0, int(sentences.size()) - 1))];
            for (size_t i = 0; i < sentence.size(); ++i)
                if ((static_cast<unsigned char>(sentence[i]) & 0xC0) != 0x80)
                    starts_.push_back(std::uint32_t(text_.size() + i));
            text_ += sentence;
        }
        // The end offset lets a slice ending on the last character find its end.
        starts_.push_back(std::uint32_t(text_.size()));
    }
    std::string_view slice(Rng &rng, int chars) const
    {
        // The first character is at most size−1−chars, so starts_[first+chars] is at worst the end
        // offset. The pool must hold more characters than the longest slice, at most 1000 against
        // the default 2^21.
        const size_t first = size_t(rng.between(0, int(starts_.size()) - 1 - chars));
        return std::string_view(text_).substr(starts_[first], starts_[first + size_t(chars)] - starts_[first]);
    }

private:
    std::string text_;
    std::vector<std::uint32_t> starts_; // byte offset of every character, and the end
};

// Characters of drug names (transliterations and common stems), so name
// searches find a realistic share of matches; repeats weigh a character up.
const char kNameChars[] =
    "阿莫西林头孢克肟呋辛布洛芬对乙酰氨基酚司匹二甲双胍硝苯地平奥美拉唑氯雷他定托伐汀氨左氧氟沙星"
    "蒙脱石散维生素青霉红霉素罗阿奇庆大链卡那万古利福异烟肼胺丁醇吡嗪康伊曲特比萘胰岛格列本脲依普"
    "缬坦厄贝索替呋塞米氢噻螺内酯高胺碘华法肝波尼咪多潘立酮必乳果糖啶泼松塞可的龙孟鲁茶碱溴愈创油"
    "醚右美可待因马吗啡太布丙泊达唑仑安定帕罗酞普兰文拉奥氮培喹硫钠妥英莫三坦奈哌齐金刚旋巴";

std::vector<char32_t> NameChars()
{
    const std::u32string chars = QString::fromUtf8(kNameChars).toStdU32String();
    return std::vector<char32_t>(chars.begin(), chars.end());
}

// A trade name: mostly drug-name characters, some any ideograph.
std::string TradeName(Rng &rng, const std::vector<char32_t> &alphabet)
{
    std::string s;
    for (int i = rng.between(3, 5); i > 0; --i) {
        // Eight in ten characters come from the drug-name alphabet; the rest come from the whole
        // unified ideograph range U+4E00–U+9FA5.
        const bool common = rng.between(0, 9) < 8;
        AppendUtf8(s, common ? alphabet[size_t(rng.between(0, int(alphabet.size()) - 1))]
                             : char32_t(0x4E00 + rng.between(0, 0x9FA5 - 0x4E00)));
    }
    return s;
}

std::string Chinese(Rng &rng, int low, int high)
{
    std::string s;
    for (int i = rng.between(low, high); i > 0; --i)
        AppendUtf8(s, char32_t(0x4E00 + rng.between(0, 0x9FA5 - 0x4E00)));
    return s;
}

std::string Latin(Rng &rng, int low, int high)
{
    // Callers must pass low of at least 1, because the first letter is capitalised.
    std::string s(size_t(rng.between(low, high)), 'a');
    for (char &c : s)
        c = char('a' + rng.between(0, 25));
    s[0] = char(s[0] - 'a' + 'A');
    return s;
}

[[noreturn]] void Throw(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// One prepared statement, reused for every row.
class Insert {
public:
    Insert(sqlite3 *db, const char *sql) : db_(db)
    {
        // The statement is prepared once; a failure throws before the destructor could finalize
        // anything.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            Throw(db, sql);
    }
    ~Insert() { sqlite3_finalize(stmt_); }
    Insert &integer(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // The text must live until run().
    Insert &text(int i, std::string_view v)
    {
        // SQLITE_STATIC makes SQLite keep the pointer without copying. That is why each name is
        // held in a local const across the chained calls up to run().
        sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_STATIC);
        return *this;
    }
    Insert &null(int i)
    {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    void run()
    {
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            Throw(db_, "insert");
        // Reset keeps the bindings, so every use must rebind all its parameters; the agent
        // branches each set columns 3–7 for that reason.
        sqlite3_reset(stmt_);
    }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

void Exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Throw(db, sql);
}

const char *const kForms[] = {"片剂", "胶囊剂", "注射剂", "颗粒剂", "缓释片", "口服溶液", "软膏剂", "滴眼剂"};

void Fill(sqlite3 *db, int products, Sections sections)
{
    // The seed depends only on the product count, so the same size always yields the same
    // catalogue.
    Rng rng(0x5eed0000u + std::uint64_t(products));
    const TextPool pool(rng);
    // For example, 100,000 products give 50,000 common names, 5,000 makers and 4,000 agents; tiny
    // sizes keep at least 10 of each.
    const int commonNames = std::max(10, products / 2);
    const int makers = std::max(10, products / 20);
    const int agents = std::max(10, products / 25);
    const int kinds = 60; // Chinese and English rows each
    const std::vector<char32_t> alphabet = NameChars();

    // The file is written under a temporary name and thrown away on failure,
    // so it needs no journal or syncing while it is filled.
    Exec(db, "PRAGMA synchronous=OFF");
    Exec(db, "PRAGMA journal_mode=OFF");
    // A negative cache_size is in KiB, here 256 MiB.
    Exec(db, "PRAGMA cache_size=-262144");
    // All rows go in one transaction, committed once at the end.
    Exec(db, "BEGIN");
    {
        Insert common(db, "INSERT INTO CommonNames (CommName_ID,CommonName) VALUES (?,?)");
        for (int i = 1; i <= commonNames; ++i) {
            const std::string name = Chinese(rng, 2, 6);
            common.integer(1, i).text(2, name).run();
        }
        Insert maker(db, "INSERT INTO Manufacturer (Manu_ID,Manufacturer) VALUES (?,?)");
        for (int i = 1; i <= makers; ++i) {
            const std::string name = Chinese(rng, 2, 4) + "制药有限公司";
            maker.integer(1, i).text(2, name).run();
        }
        Insert kind(db, "INSERT INTO KindsTable (MIMSKind_ID,VelmoKinds,LanguageE) VALUES (?,?,?)");
        // IDs 1–60 are Chinese kinds (LanguageE 0) and 61–120 English ones; product links draw
        // from all 120.
        for (int i = 1; i <= 2 * kinds; ++i) {
            const bool english = i > kinds;
            const std::string name = english ? Latin(rng, 5, 12) + " " + Latin(rng, 4, 10) : Chinese(rng, 3, 6);
            kind.integer(1, i).text(2, name).integer(3, english ? 1 : 0).run();
        }
        Insert agent(db, "INSERT INTO AgentCompany (Agen_ID,AgentCompany,业务代理,地址,电话,传呼,手机)"
                         " VALUES (?,?,?,?,?,?,?)");
        for (int i = 1; i <= agents; ++i) {
            const std::string name = Chinese(rng, 2, 4) + "医药有限公司";
            const std::string contact = Chinese(rng, 2, 3);
            const std::string address = Chinese(rng, 6, 14);
            // Agent 1 gets 555-1001 and agent 9000 wraps to 555-1000.
            const std::string phone = "555-" + std::to_string(1000 + i % 9000);
            agent.integer(1, i).text(2, name);
            // About one agent in ten has only a name, with columns 3–7 NULL.
            if (rng.between(0, 9) == 0) { // a company with its name only
                for (int c = 3; c <= 7; ++c)
                    agent.null(c);
            } else {
                agent.text(3, contact).text(4, address).text(5, phone).text(6, phone).text(7, phone);
            }
            agent.run();
        }

        Insert product(db, "INSERT INTO ProductName (Pro_ID,ProductName,CommName_ID,Manu_ID) VALUES (?,?,?,?)");
        Insert ename(db, "INSERT INTO VelmoEName (Pro_ID,EName) VALUES (?,?)");
        Insert link(db, "INSERT INTO VelmoKinds (Pro_ID,MIMSKind_ID) VALUES (?,?)");
        Insert agency(db, "INSERT INTO VelAgencies (Pro_ID,Agen_ID) VALUES (?,?)");
        Insert form(db, "INSERT INTO DosageStyle (Pro_ID,剂型,成份,适应症,用量用法,禁忌,注意事项,不良反应,"
                        "药物相互作用,包装,价格,储藏,理化特性) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        const int formCount = int(sizeof kForms / sizeof kForms[0]);
        for (int p = 1; p <= products; ++p) {
            const std::string name = TradeName(rng, alphabet);
            // Common-name and maker IDs are drawn from the ranges inserted above, so every
            // product's joins find a row.
            product.integer(1, p).text(2, name).integer(3, rng.between(1, commonNames)).integer(4, rng.between(1, makers)).run();
            for (int i = rng.between(1, 3); i > 0; --i) {
                const std::string english = Latin(rng, 6, 14);
                ename.integer(1, p).text(2, english).run();
            }
            for (int i = rng.between(1, 3); i > 0; --i)
                link.integer(1, p).integer(2, rng.between(1, 2 * kinds)).run();
            for (int i = rng.between(1, 3); i > 0; --i)
                agency.integer(1, p).integer(2, rng.between(1, agents)).run();
            // Up to three consecutive form names from a random start, wrapping. For example, start
            // 7 with two forms gives forms 0 and 7, so a product never repeats a form.
            const int first = rng.between(0, formCount - 1);
            for (int f = rng.between(1, 3) - 1; f >= 0; --f) {
                form.integer(1, p).text(2, kForms[(first + f) % formCount]);
                for (int s = 3; s <= 13; ++s)
                    form.text(s, pool.slice(rng, sections == Sections::Full ? rng.between(200, 1000)
                                                                            : rng.between(10, 40)));
                form.run();
            }
        }
    }
    Exec(db, "COMMIT");
}

QString CacheDir()
{
    // VELMORA_BENCH_CACHE overrides the default directory, which is created if it does not exist.
    const QString dir = qEnvironmentVariable("VELMORA_BENCH_CACHE", QStringLiteral("/tmp/velmora-bench"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

sqlite3 *OpenRaw(const QString &path)
{
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    // A failed open may still allocate a handle, so it is closed before throwing.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    // The key is set before anything is read. A wrong page size only shows when a read is tried,
    // so each size is checked by reading sqlite_master.
    sqlite3_key(db, kBenchPassword, int(sizeof kBenchPassword - 1));
    // The page size is not in the file: tried as the program does.
    for (const int pageSize : {kFilePageSize, kOldFilePageSize}) {
        const std::string pragma = "PRAGMA cipher_page_size = " + std::to_string(pageSize);
        if (sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK)
            return db;
    }
    sqlite3_close(db);
    throw std::runtime_error("cannot read " + file.toStdString());
}

namespace {

// The cached file of a catalogue; files with the pages of earlier versions keep
// the names they had then.
QString cachePath(int products, Sections sections, int pageSize)
{
    // The generator's version is part of the name: a changed generator makes new files.
    return QDir(CacheDir()).filePath(QStringLiteral("cat-%1%2-v%3%4.mdb")
                                         .arg(products)
                                         .arg(sections == Sections::Short ? QStringLiteral("-short") : QString())
                                         .arg(kGeneratorVersion)
                                         .arg(pageSize == kOldFilePageSize ? QString()
                                                                           : QStringLiteral("-p%1").arg(pageSize)));
}

// Writes a current-size copy of a catalogue cached with old pages to part.
void convert(const QString &old, const QString &part)
{
    std::unique_ptr<Database> db = OpenDatabase(old, QString::fromLatin1(kBenchPassword));
    const QString rows = SectionRowsSignature(*db);
    db->ExportCopy(part);
    db = OpenDatabase(part, QString::fromLatin1(kBenchPassword));
    // The copy is reindexed only when its section-row signature differs from the original's.
    if (SectionRowsSignature(*db) != rows)
        RebuildSectionIndex(*db);
}

} // namespace

QString CachedCatalogue(int products, double *seconds, double *indexSeconds, Sections sections, int pageSize)
{
    const QString path = cachePath(products, sections, pageSize);
    // The outputs are zeroed first, so a cache hit reports 0 s; bench_server prints a generation
    // time only when it is above 0.
    if (seconds)
        *seconds = 0;
    if (indexSeconds)
        *indexSeconds = 0;
    if (QFileInfo::exists(path))
        return path;

    // Written under another name and renamed when complete, so an interrupted
    // run never leaves a file that looks finished.
    const QString part = path + QStringLiteral(".part");
    // A leftover part from an interrupted run is discarded first.
    QFile::remove(part);
    const QString old = cachePath(products, sections, kOldFilePageSize);
    // Conversion happens only when the current page size is requested and an old-size file exists.
    // It leaves indexSeconds at 0.
    if (pageSize == kFilePageSize && QFileInfo::exists(old)) {
        double ms = 0;
        try {
            ms = TimeMs([&] { convert(old, part); });
        } catch (...) {
            QFile::remove(part);
            throw;
        }
        if (!QFile::rename(part, path))
            throw std::runtime_error("cannot rename " + part.toStdString());
        if (seconds)
            *seconds = ms / 1000.0;
        return path;
    }
    const double ms = TimeMs([&] {
        // The engine creates the file and schema, then it is closed so the raw handle below can
        // fill it without a second open connection.
        CreateDatabase(part, QString::fromLatin1(kBenchPassword), pageSize).reset();
        {
            std::unique_ptr<Database> db = OpenDatabase(part, QString::fromLatin1(kBenchPassword));
            CreateSchema(*db);
            db->Close();
        }
        sqlite3 *db = OpenRaw(part);
        try {
            Fill(db, products, sections);
        } catch (...) {
            sqlite3_close(db);
            QFile::remove(part);
            throw;
        }
        sqlite3_close(db);
        // Filled past the program, the sections are indexed the way an upgrade does it.
        const double indexMs = TimeMs([&] {
            std::unique_ptr<Database> db = OpenDatabase(part, QString::fromLatin1(kBenchPassword));
            RebuildSectionIndex(*db);
            db->Close();
        });
        if (indexSeconds)
            *indexSeconds = indexMs / 1000.0;
    });
    if (!QFile::rename(part, path))
        throw std::runtime_error("cannot rename " + part.toStdString());
    if (seconds)
        *seconds = ms / 1000.0;
    return path;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // For example, {3, 1, 2, 4} sorts to 1, 2, 3, 4 and gives (2+3)/2 = 2.5; an empty list gives
    // 0.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace velmora::bench
