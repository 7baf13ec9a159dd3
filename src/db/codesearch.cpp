/*
 * Builds the SQL that finds products by pinyin code. Each subject gets a WHERE filter on
 * ProductName, either directly or through an IN subquery over the linked table. Every filter uses
 * the same five-parameter code condition. ProductsByCode binds the lower-cased text as a half-open
 * range on NameCode and CodeFixed, plus the text as given as the LIKE pattern.
 */
#include "codesearch.h"

namespace velmora {

namespace {

// Rows of table t whose code begins with the text (bound as: from, to, from,
// to, pattern), or, without a key yet, whose name matches as LIKE.
QString codeCondition(const QString &t, const QString &column)
{
    // The pair of comparisons is a prefix test, since every code starting with the lower bound
    // sorts before that bound plus '{'.
    return QStringLiteral("((%1.NameCode >= ? AND %1.NameCode < ?) OR (%1.CodeFixed >= ? AND %1.CodeFixed < ?)"
                          " OR (%1.NameKey IS NULL AND %1.%2 LIKE ?))")
        .arg(t, column);
}

QString productFilter(CodeSubject subject)
{
    switch (subject) {
    case CodeSubject::TradeName:
        return codeCondition(QStringLiteral("ProductName"), QStringLiteral("ProductName"));
    case CodeSubject::CommonName:
        return QStringLiteral("CommName_ID IN (SELECT CommName_ID FROM CommonNames WHERE %1)")
            .arg(codeCondition(QStringLiteral("CommonNames"), QStringLiteral("CommonName")));
    case CodeSubject::Manufacturer:
        return QStringLiteral("Manu_ID IN (SELECT Manu_ID FROM Manufacturer WHERE %1)")
            .arg(codeCondition(QStringLiteral("Manufacturer"), QStringLiteral("Manufacturer")));
    // Only kinds with LanguageE false take part, and the product is reached through VelmoKinds'
    // Pro_ID.
    case CodeSubject::ChineseKind:
        return QStringLiteral("Pro_ID IN (SELECT VelmoKinds.Pro_ID FROM VelmoKinds INNER JOIN KindsTable"
                              " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID"
                              " WHERE KindsTable.LanguageE=False AND %1)")
            .arg(codeCondition(QStringLiteral("KindsTable"), QStringLiteral("VelmoKinds")));
    case CodeSubject::Agent:
        return QStringLiteral("Pro_ID IN (SELECT VelAgencies.Pro_ID FROM VelAgencies INNER JOIN AgentCompany"
                              " ON VelAgencies.Agen_ID = AgentCompany.Agen_ID WHERE %1)")
            .arg(codeCondition(QStringLiteral("AgentCompany"), QStringLiteral("AgentCompany")));
    }
    return {};
}

} // namespace

bool IsPinyinCode(const QString &text)
{
    // Empty text is never a code.
    if (text.isEmpty())
        return false;
    // Only ASCII ranges count, so a Chinese or full-width character makes the text not a code.
    for (const QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

QuerySql ProductsByCode(CodeSubject subject, const QString &text)
{
    // For "AmX", from is "amx" and to is "amx{", while the LIKE parameter stays "AmX".
    const QString from = text.toLower();
    // Codes are lower-case letters and digits, all below '{'.
    const QString to = from + QLatin1Char('{');
    return QuerySql{QStringLiteral("SELECT ProductName,Pro_ID FROM ProductName WHERE %1 ORDER BY NameKey")
                        .arg(productFilter(subject)),
                    {from, to, from, to, text}};
}

} // namespace velmora
