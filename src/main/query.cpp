// The query: the text in cboSubject becomes the LIKE pattern of one statement
// for the selected subject, whose matching products the result tab lists. A
// text of Latin letters and digits also finds values by their pinyin code.

#include "main/frmmain.h"

#include "db/codesearch.h"
#include "db/errorbox.h"
#include "db/likematch.h"
#include "db/module1.h"
#include "db/msgbox.h"

#include <QRadioButton>

#include <optional>

namespace velmora {

using namespace Module1;

namespace {

// Statements by subject; the pattern is bound to the '?' (never spliced in),
// so a quote in the text is searched for like any other character.
const QString kByTradeName =
    QStringLiteral("SELECT ProductName,Pro_ID FROM ProductName WHERE ProductName LIKE ?");
const QString kByEnglishName = QStringLiteral(
    "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID"
    " FROM VelmoEName INNER JOIN ProductName ON VelmoEName.Pro_ID = ProductName.Pro_ID"
    " WHERE (((VelmoEName.EName) LIKE ?));");
const QString kByCommonName = QStringLiteral(
    "SELECT ProductName.ProductName, ProductName.Pro_ID"
    " FROM CommonNames INNER JOIN ProductName ON CommonNames.CommName_ID = ProductName.CommName_ID"
    " WHERE (((CommonNames.CommonName) LIKE ?));");
const QString kByCategory = QStringLiteral(
    "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID"
    " FROM (ProductName INNER JOIN VelmoKinds ON ProductName.Pro_ID = VelmoKinds.Pro_ID)"
    " INNER JOIN KindsTable ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID"
    " WHERE (((KindsTable.VelmoKinds)LIKE ?) AND ((KindsTable.LanguageE)=%1));");
const QString kByManufacturer = QStringLiteral(
    "SELECT ProductName.ProductName, ProductName.Pro_ID"
    " FROM ProductName INNER JOIN Manufacturer ON ProductName.Manu_ID = Manufacturer.Manu_ID"
    " WHERE (((Manufacturer.Manufacturer)LIKE?));");
const QString kByAgent = QStringLiteral(
    "SELECT DISTINCT ProductName.ProductName, ProductName.Pro_ID"
    " FROM (ProductName INNER JOIN VelAgencies ON ProductName.Pro_ID = VelAgencies.Pro_ID)"
    " INNER JOIN AgentCompany ON VelAgencies.Agen_ID = AgentCompany.Agen_ID"
    " WHERE (((AgentCompany.AgentCompany) LIKE ?));");

// The subject a tab's query searches by pinyin code; none for English names.
std::optional<CodeSubject> CodeSubjectOf(int tab, bool chinese)
{
    switch (tab) {
    case kTabVelName:
        return chinese ? std::optional(CodeSubject::TradeName) : std::nullopt;
    case kTabCommName:
        return CodeSubject::CommonName;
    case kTabMIMS:
        return chinese ? std::optional(CodeSubject::ChineseKind) : std::nullopt;
    case kTabManufacturer:
        return CodeSubject::Manufacturer;
    case kTabAgency:
        return CodeSubject::Agent;
    default:
        return std::nullopt;
    }
}

// The query of a statement for the text. On a file, a pattern that begins
// with characters matching only themselves also gets their range on the
// searched column, which its index serves: 阿莫* reads the few names that
// begin with 阿莫 instead of every name (the LIKE alone needs the program's
// matcher on every row). The range holds every value the LIKE matches.
// A statement given an order (on a file only) is read as the list needs it:
// a query matching a million names shows its first ones at once.
QuerySql LikeQuery(QString sql, const QString &column, const QString &text, const QString &order = QString())
{
    QuerySql query{sql, {text}};
    if (!gDB || gDB->Kind() != Storage::File)
        return query;
    if (query.sql.endsWith(QLatin1Char(';')))
        query.sql.chop(1);
    if (const std::optional<PrefixRange> range = LiteralPrefixRange(text)) {
        query.sql += QStringLiteral(" AND (%1 >= ? AND %1 < ?)").arg(column);
        query.params << range->low << range->high;
    }
    query.sql += order;
    return query;
}

} // namespace

void frmMain::cmdQuery_Click()
{
    Guarded([this] {
        const QString text = cboSubject->Text().trimmed();
        if (text.isEmpty())
            return;
        const bool chinese = optLanguage[0]->isChecked();
        QString sql, column; // the statement and the column its LIKE searches
        QString order; // on a file, the order the engine gives the results anyway
        switch (SubjectTab()) {
        case kTabVelName:
            sql = chinese ? kByTradeName : kByEnglishName;
            column = chinese ? QStringLiteral("ProductName") : QStringLiteral("VelmoEName.EName");
            // The names' own index serves the trade names' query, in its byte
            // order: said outright, the results are read a batch at a time.
            if (chinese)
                order = QStringLiteral(" ORDER BY ProductName COLLATE BINARY");
            break;
        case kTabCommName:
            sql = kByCommonName;
            column = QStringLiteral("CommonNames.CommonName");
            break;
        case kTabMIMS:
            sql = kByCategory.arg(chinese ? QStringLiteral("False") : QStringLiteral("True"));
            column = QStringLiteral("KindsTable.VelmoKinds");
            break;
        case kTabManufacturer:
            sql = kByManufacturer;
            column = QStringLiteral("Manufacturer.Manufacturer");
            break;
        case kTabAgency:
            sql = kByAgent;
            column = QStringLiteral("AgentCompany.AgentCompany");
            break;
        default:
            break; // the result tab keeps the last query
        }
        if (sql.isEmpty()) {
            // the result tab keeps the last query
        } else if (const std::optional<CodeSubject> subject = CodeSubjectOf(SubjectTab(), chinese);
                   subject && IsPinyinCode(text)) {
            gsQuerySQL = ProductsByCode(*subject, text);
        } else {
            gsQuerySQL = LikeQuery(sql, column, text, order);
        }
        SelectSubjectTab(kTabResult);
    });
}

} // namespace velmora
