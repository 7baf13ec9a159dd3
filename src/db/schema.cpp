/*
 * Defines the program's file schema: the monograph section captions, the nine data tables and the
 * SQL that builds them. CreateSchema runs everything in one transaction. On a server it hands the
 * tables to the server backend. On a file it runs the table statements, then their indexes and
 * name-key triggers, the full-text section index and the schema version. Both kinds then get their
 * name keys prepared. MissingTables tells whether an opened database holds the tables this program
 * expects.
 */
#include "schema.h"

#include "fulltext.h"
#include "namekeys.h"
#include "pg_backend.h"

namespace velmora {

// Order matters: schemaStatements turns each caption, in this order, into a TEXT column of
// DosageStyle after 剂型.
const QStringList kSectionCaptions = {
    QStringLiteral("成份"),     QStringLiteral("适应症"),       QStringLiteral("用量用法"),
    QStringLiteral("禁忌"),     QStringLiteral("注意事项"),     QStringLiteral("不良反应"),
    QStringLiteral("药物相互作用"), QStringLiteral("包装"),     QStringLiteral("价格"),
    QStringLiteral("储藏"),     QStringLiteral("理化特性"),
};

// The tables MissingTables checks for; other tables in a database do not affect it.
const QStringList kDataTables = {
    QStringLiteral("ProductName"), QStringLiteral("CommonNames"), QStringLiteral("Manufacturer"),
    QStringLiteral("KindsTable"),  QStringLiteral("VelmoKinds"),  QStringLiteral("AgentCompany"),
    QStringLiteral("VelAgencies"), QStringLiteral("VelmoEName"),  QStringLiteral("DosageStyle"),
};

const QStringList &IndexStatements()
{
    // Built once on first call and shared by later calls; the name-key indexes follow the fixed
    // ones.
    static const QStringList statements = QStringList{
        QStringLiteral("CREATE INDEX IX_ProductName_Name ON ProductName (ProductName)"),
        QStringLiteral("CREATE INDEX IX_ProductName_CommName ON ProductName (CommName_ID)"),
        QStringLiteral("CREATE INDEX IX_ProductName_Manu ON ProductName (Manu_ID)"),
        QStringLiteral("CREATE INDEX IX_CommonNames_Name ON CommonNames (CommonName)"),
        QStringLiteral("CREATE INDEX IX_Manufacturer_Name ON Manufacturer (Manufacturer)"),
        QStringLiteral("CREATE INDEX IX_KindsTable_Name ON KindsTable (LanguageE, VelmoKinds)"),
        QStringLiteral("CREATE INDEX IX_VelmoKinds_Pro ON VelmoKinds (Pro_ID)"),
        QStringLiteral("CREATE INDEX IX_VelmoKinds_Kind ON VelmoKinds (MIMSKind_ID)"),
        QStringLiteral("CREATE INDEX IX_AgentCompany_Name ON AgentCompany (AgentCompany)"),
        QStringLiteral("CREATE INDEX IX_VelAgencies_Pro ON VelAgencies (Pro_ID)"),
        QStringLiteral("CREATE INDEX IX_VelAgencies_Agen ON VelAgencies (Agen_ID)"),
        QStringLiteral("CREATE INDEX IX_VelmoEName_Pro ON VelmoEName (Pro_ID)"),
        QStringLiteral("CREATE INDEX IX_VelmoEName_Name ON VelmoEName (EName)"),
        QStringLiteral("CREATE INDEX IX_DosageStyle_ProForm ON DosageStyle (Pro_ID, 剂型)"),
        QStringLiteral("CREATE INDEX IX_DosageStyle_Form ON DosageStyle (剂型)"),
    } + NameKeyIndexStatements();
    return statements;
}

namespace {

QStringList schemaStatements()
{
    QString sections;
    // The first two captions give ", 成份 TEXT, 适应症 TEXT", which lands right after "剂型 TEXT" in the
    // DosageStyle statement.
    for (const QString &caption : kSectionCaptions)
        sections += QStringLiteral(", %1 TEXT").arg(caption);
    // The name-key columns end each table that has a name or caption; the three link tables
    // VelmoKinds, VelAgencies and VelmoEName get none and no primary key.
    const QString keys = NameKeyColumnsSql();

    // Tables come first, then indexes, then name-key triggers, since later statements refer to
    // tables the earlier ones create.
    return QStringList{
        // AutoNumber keys are never reused, so a deleted id never comes back.
        QStringLiteral("CREATE TABLE ProductName (Pro_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " ProductName TEXT, CommName_ID INTEGER NOT NULL DEFAULT 0,"
                       " Manu_ID INTEGER NOT NULL DEFAULT 0, %1)").arg(keys),
        QStringLiteral("CREATE TABLE CommonNames (CommName_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " CommonName TEXT, %1)").arg(keys),
        QStringLiteral("CREATE TABLE Manufacturer (Manu_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " Manufacturer TEXT, %1)").arg(keys),
        QStringLiteral("CREATE TABLE KindsTable (MIMSKind_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " VelmoKinds TEXT, LanguageE INTEGER NOT NULL DEFAULT 0, %1)").arg(keys),
        QStringLiteral("CREATE TABLE VelmoKinds (Pro_ID INTEGER, MIMSKind_ID INTEGER)"),
        QStringLiteral("CREATE TABLE AgentCompany (Agen_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " AgentCompany TEXT, 业务代理 TEXT, 地址 TEXT, 电话 TEXT, 传呼 TEXT, 手机 TEXT, %1)").arg(keys),
        QStringLiteral("CREATE TABLE VelAgencies (Pro_ID INTEGER, Agen_ID INTEGER)"),
        QStringLiteral("CREATE TABLE VelmoEName (Pro_ID INTEGER, EName TEXT)"),
        QStringLiteral("CREATE TABLE DosageStyle (Pro_ID INTEGER, 剂型 TEXT%1, %2)").arg(sections, keys),
    } + IndexStatements() + NameKeyTriggerStatements();
}

} // namespace

QStringList MissingTables(Database &db)
{
    // Compared ignoring case, so a table created as productname still counts as present.
    const QStringList tables = db.TableDefs();
    QStringList missing;
    for (const QString &table : kDataTables)
        if (!tables.contains(table, Qt::CaseInsensitive))
            missing << table;
    return missing;
}

void CreateSchema(Database &db)
{
    // Every step runs inside this transaction, and Commit is reached only when no step throws.
    Transaction t(db);
    if (db.Kind() == Storage::Server) {
        pg::CreateServerSchema(db);
    } else {
        for (const QString &sql : schemaStatements())
            db.Execute(sql);
        PrepareSectionIndex(db);
        // The file records kNameKeyVersion as its user_version; the server branch here sets none.
        db.Execute(QStringLiteral("PRAGMA user_version = %1").arg(kNameKeyVersion));
    }
    // Runs after either branch, for a file and a server alike.
    PrepareNameKeys(db);
    t.Commit();
}

} // namespace velmora
