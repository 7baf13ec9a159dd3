/*
 * Fills an empty schema with the demo catalogue. Agent companies go in first, keyed by name. Then
 * each product from the two product lists goes in with its common name, maker, English names,
 * kinds, agents and one DosageStyle row per form. Rows that get an AutoNumber key go through
 * AddRow, which reads the new key back; link rows use parameterised INSERTs that need those keys.
 * ValueIds caches text-to-key per value table, so a text shared by several products is stored
 * once. No transaction is opened here; every write joins the caller's.
 */
#include "demo_catalogue.h"

#include "db/schema.h"

#include <QHash>
#include <QPair>

namespace velmora::tool {

// InsertForm puts this in front of every form's 成份 text, so each monograph carries the demo
// marking.
const char kDemoMark[] = "【演示数据,不可作为用药依据】";

// The product lists name their agents by these same constants, and InsertDemoCatalogue resolves
// them by text. A name here must match its DemoAgents() entry exactly, and two agents sharing a
// name would leave only the later key in agentIds.
const char kAgentKangda[] = "康达示例医药代理公司(演示)";
const char kAgentHuaxin[] = "华信演示医药贸易有限公司(演示)";
const char kAgentAnhe[] = "安和样例药业代理部(演示)";
const char kAgentJimin[] = "济民演示医药经营部(演示)";
const char kAgentYuanhang[] = "远航示例药品代理公司(演示)";
const char kAgentNew[] = "新登记示例代理公司(演示)";

// Shared by several forms: a DemoForm's storage field points at one of these.
const char kStoreDry[] = "遮光,密封,在干燥处保存。";
const char kStoreCool[] = "遮光,密闭,在阴凉干燥处(不超过20℃)保存。";
const char kStoreInjection[] = "遮光,密闭,在阴凉处(不超过20℃)保存。";

// Built once on the first call and returned by reference. Fields are positional (name, contact,
// address, phone, pager, mobile); each nullptr becomes Null through TextOrNull, e.g. the fourth
// agent has no pager.
const std::vector<DemoAgent> &DemoAgents()
{
    // Invented companies; 555 numbers are not real numbers.
    static const std::vector<DemoAgent> agents = {
        {kAgentKangda, "王示例", "演示市示例路1号", "555-0101", "555-0191", "555-0102"},
        {kAgentHuaxin, "李演示", "演示市样例大道88号", "555-0111", "555-0192", "555-0112"},
        {kAgentAnhe, "赵样例", "示例县健康街6号", "555-0121", "555-0193", "555-0122"},
        {kAgentJimin, "陈示例", "演示市民生路20号", "555-0131", nullptr, "555-0132"},
        {kAgentYuanhang, "周演示", "样例市港湾路168号", "555-0141", "555-0194", "555-0142"},
        // A company stored with its name only, as a newly added one is.
        {kAgentNew, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    return agents;
}

namespace {

// nullptr gives an invalid QVariant, stored as Null, not as empty text.
QVariant TextOrNull(const char *text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); }

// Adds one row through an updatable recordset and returns its AutoNumber key.
qint32 AddRow(Database &db, const QString &table, const QString &key,
              const QList<QPair<QString, QVariant>> &values)
{
    // The key=0 filter only serves to get an updatable recordset over the table's columns; any
    // rows it returns are never read.
    std::unique_ptr<Recordset> rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2=0").arg(table, key));
    rs->AddNew();
    // The key is read between AddNew and Update, so the engine must already have assigned the
    // AutoNumber at AddNew; it is taken as a 32-bit int.
    const qint32 id = rs->Fields(key).Value().toInt();
    // Columns not listed keep whatever the engine gives a new row.
    for (const auto &value : values)
        rs->Fields(value.first).SetValue(value.second);
    rs->Update();
    rs->Close();
    return id;
}

// Value tables hold each text once; this hands out the id of a text, adding it on first use.
class ValueIds {
public:
    // An invalid language means there is no LanguageE column to fill. KindsTable gets false or
    // true so that Chinese and English kinds share one table.
    ValueIds(Database &db, QString table, QString key, QString column, QVariant language = {})
        : db_(db), table_(std::move(table)), key_(std::move(key)), column_(std::move(column)),
          language_(std::move(language))
    {
    }

    // Lookup is by text, so equal text gets one key per object. The two KindsTable objects keep
    // separate caches, so a text used in both languages is stored once per LanguageE value.
    qint32 Id(const char *text)
    {
        const QString value = QString::fromUtf8(text);
        auto it = ids_.find(value);
        if (it != ids_.end())
            return *it;
        QList<QPair<QString, QVariant>> values{{column_, value}};
        if (language_.isValid())
            values.append({QStringLiteral("LanguageE"), language_});
        // On first sight the text becomes a new row, and its key is cached for later calls.
        const qint32 id = AddRow(db_, table_, key_, values);
        ids_.insert(value, id);
        return id;
    }

private:
    // Held by reference: the Database must outlive this object. In InsertDemoCatalogue the objects
    // are locals and the database is the caller's.
    Database &db_;
    QString table_, key_, column_;
    QVariant language_;
    // Starts empty, so only texts this object added are known; rows already in the table are never
    // looked up.
    QHash<QString, qint32> ids_;
};

void InsertForm(Database &db, qint32 proId, const DemoProduct &p, const DemoForm &f)
{
    // 成份 joins three parts: the mark, the product's ingredient sentence and the form's strength,
    // e.g. mark + "本品主要成份为布洛芬…" + "每片含布洛芬0.2g。".
    const QString composition = QString::fromUtf8(kDemoMark) + QString::fromUtf8(p.ingredient) +
                                QString::fromUtf8(f.composition);
    // Values in the order of the section captions.
    const QVariantList sections = {
        composition,
        QString::fromUtf8(p.indications),
        QString::fromUtf8(f.usage),
        QString::fromUtf8(p.contraindications),
        QString::fromUtf8(p.precautions),
        QString::fromUtf8(p.adverseReactions),
        QString::fromUtf8(p.interactions),
        QString::fromUtf8(f.packaging),
        QString::fromUtf8(f.price) + QStringLiteral("(演示价格)"),
        QString::fromUtf8(f.storage),
        QString::fromUtf8(p.properties),
    };
    // Two fixed columns plus one per caption. The eleven section values above must match
    // kSectionCaptions in count and order, or values land in the wrong columns.
    QString columns = QStringLiteral("Pro_ID,剂型");
    QString marks = QStringLiteral("?,?");
    for (const QString &caption : kSectionCaptions) {
        columns += QLatin1Char(',') + caption;
        marks += QStringLiteral(",?");
    }
    // The key and form name come first, then the eleven section values, matching the 2 + captions
    // placeholders.
    Params params{proId, QString::fromUtf8(f.name)};
    params += sections;
    db.Execute(QStringLiteral("INSERT INTO DosageStyle (%1) VALUES (%2)").arg(columns, marks), params);
}

} // namespace

// Agents are added before any product, so every product's agent names can be resolved.
int InsertDemoCatalogue(Database &db)
{
    ValueIds commonNames(db, QStringLiteral("CommonNames"), QStringLiteral("CommName_ID"),
                         QStringLiteral("CommonName"));
    ValueIds makers(db, QStringLiteral("Manufacturer"), QStringLiteral("Manu_ID"),
                    QStringLiteral("Manufacturer"));
    // The two KindsTable caches differ only in LanguageE: false for Chinese kinds, true for
    // English.
    ValueIds kindsChinese(db, QStringLiteral("KindsTable"), QStringLiteral("MIMSKind_ID"),
                          QStringLiteral("VelmoKinds"), QVariant(false));
    ValueIds kindsEnglish(db, QStringLiteral("KindsTable"), QStringLiteral("MIMSKind_ID"),
                          QStringLiteral("VelmoKinds"), QVariant(true));

    QHash<QString, qint32> agentIds;
    for (const DemoAgent &a : DemoAgents()) {
        agentIds.insert(QString::fromUtf8(a.name),
                        AddRow(db, QStringLiteral("AgentCompany"), QStringLiteral("Agen_ID"),
                               {{QStringLiteral("AgentCompany"), QString::fromUtf8(a.name)},
                                {QStringLiteral("业务代理"), TextOrNull(a.contact)},
                                {QStringLiteral("地址"), TextOrNull(a.address)},
                                {QStringLiteral("电话"), TextOrNull(a.phone)},
                                {QStringLiteral("传呼"), TextOrNull(a.pager)},
                                {QStringLiteral("手机"), TextOrNull(a.mobile)}}));
    }

    int count = 0;
    // Anti-infectives are written first, then the chronic list, so keys follow that order.
    for (const auto *group : {&DemoProductsAntiInfective(), &DemoProductsChronic()}) {
        for (const DemoProduct &p : *group) {
            // commonNames.Id and makers.Id are evaluated as arguments, so a new common name or
            // maker row is added before the product row.
            const qint32 proId = AddRow(db, QStringLiteral("ProductName"), QStringLiteral("Pro_ID"),
                                        {{QStringLiteral("ProductName"), QString::fromUtf8(p.tradeName)},
                                         {QStringLiteral("CommName_ID"), commonNames.Id(p.commonName)},
                                         {QStringLiteral("Manu_ID"), makers.Id(p.manufacturer)}});
            for (const char *name : p.englishNames)
                db.Execute(QStringLiteral("INSERT INTO VelmoEName (Pro_ID,EName) VALUES (?,?)"),
                           {proId, QString::fromUtf8(name)});
            // Chinese kind keys are collected first, then English ones, and only then linked to
            // the product.
            QList<qint32> kinds;
            for (const char *kind : p.kindsChinese)
                kinds << kindsChinese.Id(kind);
            for (const char *kind : p.kindsEnglish)
                kinds << kindsEnglish.Id(kind);
            for (qint32 kind : kinds)
                db.Execute(QStringLiteral("INSERT INTO VelmoKinds (Pro_ID,MIMSKind_ID) VALUES (?,?)"),
                           {proId, kind});
            // An agent not in DemoAgents() throws and fails the whole catalogue instead of
            // skipping the link.
            for (const char *agent : p.agents) {
                const auto it = agentIds.constFind(QString::fromUtf8(agent));
                if (it == agentIds.constEnd())
                    throw DbError(ErrorKind::Other, QStringLiteral("演示数据有误: 未知的代理商 %1")
                                                        .arg(QString::fromUtf8(agent)));
                db.Execute(QStringLiteral("INSERT INTO VelAgencies (Pro_ID,Agen_ID) VALUES (?,?)"),
                           {proId, *it});
            }
            // Every form is its own DosageStyle row under the same product key.
            for (const DemoForm &f : p.forms)
                InsertForm(db, proId, p, f);
            ++count;
        }
    }
    // Counts products, not forms: a product with two forms adds one.
    return count;
}

} // namespace velmora::tool
