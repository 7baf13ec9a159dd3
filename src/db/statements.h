#pragma once
// The schema's names and the statements several parts of the program run,
// each written once. Statements are in the program's Jet dialect with a '?'
// for every value; values are always bound, never spliced in.

#include <QString>
#include <QStringList>

namespace velmora::schema {

// ---- tables ----
inline const QString kProductName = QStringLiteral("ProductName");
inline const QString kCommonNames = QStringLiteral("CommonNames");
inline const QString kManufacturer = QStringLiteral("Manufacturer");
inline const QString kKindsTable = QStringLiteral("KindsTable");
inline const QString kVelmoKinds = QStringLiteral("VelmoKinds");
inline const QString kAgentCompany = QStringLiteral("AgentCompany");
inline const QString kVelAgencies = QStringLiteral("VelAgencies");
inline const QString kVelmoEName = QStringLiteral("VelmoEName");
inline const QString kDosageStyle = QStringLiteral("DosageStyle");
// The full-text index of the sections; its other tables and triggers are named
// with this and a suffix (see fulltext.cpp).
inline const QString kSectionIndex = QStringLiteral("SectionIndex");

// ---- columns ----
inline const QString kProID = QStringLiteral("Pro_ID");
inline const QString kCommNameID = QStringLiteral("CommName_ID");
inline const QString kManuID = QStringLiteral("Manu_ID");
inline const QString kMIMSKindID = QStringLiteral("MIMSKind_ID");
inline const QString kAgenID = QStringLiteral("Agen_ID");
inline const QString kProductNameColumn = QStringLiteral("ProductName");
inline const QString kCommonNameColumn = QStringLiteral("CommonName");
inline const QString kManufacturerColumn = QStringLiteral("Manufacturer");
inline const QString kKindColumn = QStringLiteral("VelmoKinds");
inline const QString kLanguageE = QStringLiteral("LanguageE");
inline const QString kAgentCompanyColumn = QStringLiteral("AgentCompany");
inline const QString kENameColumn = QStringLiteral("EName");
inline const QString kFormColumn = QStringLiteral("剂型");
// Beside each Chinese name column (see namekeys.h): the name's pinyin sort key,
// its pinyin code, and the code a user corrected (Null unless corrected).
inline const QString kNameKey = QStringLiteral("NameKey");
inline const QString kNameCode = QStringLiteral("NameCode");
inline const QString kCodeFixed = QStringLiteral("CodeFixed");

// An agent company's contact columns, in the order of the boxes txtAgecy(0..4).
inline const QStringList kAgentContactColumns = {QStringLiteral("业务代理"), QStringLiteral("地址"),
                                                 QStringLiteral("电话"), QStringLiteral("传呼"),
                                                 QStringLiteral("手机")};

// ---- statements ----
// One agent company row: Agen_ID.
inline const QString kAgentById = QStringLiteral("SELECT TOP 1 * FROM AgentCompany WHERE Agen_ID=?");
// A product's agent companies with their ids: Pro_ID. No order: as stored.
inline const QString kAgentsOfProduct = QStringLiteral(
    "SELECT AgentCompany.AgentCompany, VelAgencies.Agen_ID"
    " FROM VelAgencies INNER JOIN AgentCompany ON VelAgencies.Agen_ID"
    " = AgentCompany.Agen_ID WHERE (((VelAgencies.Pro_ID)=?));");
// A product's dosage form names: Pro_ID.
inline const QString kFormsOfProduct = QStringLiteral("SELECT 剂型 FROM DosageStyle WHERE Pro_ID=? ORDER BY NameKey");
// One dosage form row of a product, with its section columns: Pro_ID, 剂型.
inline const QString kFormByName = QStringLiteral("SELECT TOP 1 * FROM DosageStyle WHERE Pro_ID=? AND 剂型=?");
// A product's English names: Pro_ID.
inline const QString kENamesOfProduct = QStringLiteral("SELECT EName FROM VelmoEName WHERE Pro_ID=? ORDER BY EName");
// Lists of names in pinyin order, each with its id (0 where the list has no
// item data) and its pinyin code, the corrected one where there is one.
// Every trade name.
inline const QString kAllProducts = QStringLiteral(
    "SELECT ProductName,Pro_ID,coalesce(CodeFixed,NameCode) FROM ProductName ORDER BY NameKey");
// Every common name and every manufacturer, without item data.
inline const QString kAllCommonNames = QStringLiteral(
    "SELECT CommonName,0,coalesce(CodeFixed,NameCode) FROM CommonNames ORDER BY NameKey");
inline const QString kAllManufacturers = QStringLiteral(
    "SELECT Manufacturer,0,coalesce(CodeFixed,NameCode) FROM Manufacturer ORDER BY NameKey");
// Every MIMS kind of one language.
inline const QString kChineseKinds = QStringLiteral(
    "SELECT VelmoKinds,MIMSKind_ID,coalesce(CodeFixed,NameCode) FROM KindsTable WHERE LanguageE=False ORDER BY NameKey");
inline const QString kEnglishKinds = QStringLiteral(
    "SELECT VelmoKinds,MIMSKind_ID,coalesce(CodeFixed,NameCode) FROM KindsTable WHERE LanguageE=True ORDER BY NameKey");
// Every agent company.
inline const QString kAllAgents = QStringLiteral(
    "SELECT AgentCompany,Agen_ID,coalesce(CodeFixed,NameCode) FROM AgentCompany ORDER BY NameKey");
// A product's row: Pro_ID.
inline const QString kProductById = QStringLiteral("SELECT ALL * FROM ProductName WHERE Pro_ID=?");

} // namespace velmora::schema
