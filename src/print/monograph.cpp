/*
 * Reads one product's monograph through a series of read-only recordsets, each drained and closed
 * before the next opens. ReadMonograph reads the product row first, because its common-name and
 * manufacturer ids drive the later lookups. It then reads the English names, the categories and
 * the agents, and finally the forms through readForms. FindProduct turns a user's text into a
 * Pro_ID: it tries the text as a plain positive number first, then as an exact trade name. Both
 * report an unknown form or an ambiguous name by throwing DbError.
 */
#include "print/monograph.h"

#include "db/schema.h"
#include "db/statements.h"

namespace velmora {

namespace {

// The first column of a one-row lookup, empty when there is no row or it is Null.
QString firstText(Database &db, const QString &sql, const Params &params)
{
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    const QString value = rs->Eof() ? QString() : rs->Value(0).toString();
    rs->Close();
    return value;
}

// Every row's first column, in the recordset's order; an empty list when there are no rows.
QStringList firstColumn(Database &db, const QString &sql, const Params &params)
{
    QStringList values;
    auto rs = db.OpenRecordset(sql, params, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext())
        values << rs->Value(0).toString();
    rs->Close();
    return values;
}

// The named columns of the current row, in order; a Null or missing column is empty.
QStringList columns(const Recordset &rs, const QStringList &names)
{
    QStringList values;
    for (const QString &name : names) {
        const int i = rs.FieldIndex(name);
        values << (i < 0 ? QString() : rs.Value(i).toString());
    }
    return values;
}

// A product's MIMS categories of both languages in one pass, as stored.
const QString kKindsOfProduct = QStringLiteral(
    "SELECT KindsTable.VelmoKinds, KindsTable.LanguageE FROM VelmoKinds INNER JOIN KindsTable"
    " ON VelmoKinds.MIMSKind_ID = KindsTable.MIMSKind_ID WHERE VelmoKinds.Pro_ID=?");
// A product's agent companies with their contact columns, as stored.
const QString kAgentRowsOfProduct = QStringLiteral(
    "SELECT AgentCompany.* FROM VelAgencies INNER JOIN AgentCompany"
    " ON VelAgencies.Agen_ID = AgentCompany.Agen_ID WHERE VelAgencies.Pro_ID=?");
const QString kFormRowsOfProduct = QStringLiteral("SELECT * FROM DosageStyle WHERE Pro_ID=? ORDER BY NameKey");

// Appends one MonographForm per row: every DosageStyle row in NameKey order when form is empty,
// else only the rows kFormByName matches for that name.
void readForms(Database &db, Monograph &m, const QString &form)
{
    auto rs = form.isEmpty() ? db.OpenRecordset(kFormRowsOfProduct, {m.proId}, dbReadOnly)
                             : db.OpenRecordset(schema::kFormByName, {m.proId, form}, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext())
        m.forms.append({rs->Fields(schema::kFormColumn).Value().toString(), columns(*rs, kSectionCaptions)});
    rs->Close();
    // The check runs after reading, and the product's forms are read again only so the message can
    // list them; an empty list picks the wording for a product with no forms.
    if (!form.isEmpty() && m.forms.isEmpty()) {
        const QStringList forms = firstColumn(db, schema::kFormsOfProduct, {m.proId});
        throw DbError(ErrorKind::Other,
                      forms.isEmpty() ? QStringLiteral("药品“%1”没有剂型“%2”(该药品尚无剂型)。").arg(m.tradeName, form)
                                      : QStringLiteral("药品“%1”没有剂型“%2”,它的剂型有: %3。")
                                            .arg(m.tradeName, form, forms.join(QStringLiteral("、"))));
    }
}

} // namespace

std::optional<Monograph> ReadMonograph(Database &db, qint32 proId, const QString &form)
{
    Monograph m;
    m.proId = proId;
    qint32 commNameId = 0, manuId = 0;
    {
        auto rs = db.OpenRecordset(schema::kProductById, {proId}, dbReadOnly);
        // An unknown id returns before any other lookup, so no partly filled monograph is
        // produced.
        if (rs->Eof())
            return std::nullopt;
        m.tradeName = rs->Fields(schema::kProductNameColumn).Value().toString();
        commNameId = rs->Fields(schema::kCommNameID).Value().toInt();
        manuId = rs->Fields(schema::kManuID).Value().toInt();
        rs->Close();
    }
    // A missing row or a Null id leaves the text empty, through firstText.
    m.commonName = firstText(db, QStringLiteral("SELECT TOP 1 CommonName FROM CommonNames WHERE CommName_ID=?"),
                             {commNameId});
    m.manufacturer = firstText(db, QStringLiteral("SELECT TOP 1 Manufacturer FROM Manufacturer WHERE Manu_ID=?"),
                               {manuId});
    m.englishNames = firstColumn(db, schema::kENamesOfProduct, {proId});

    auto kinds = db.OpenRecordset(kKindsOfProduct, {proId}, dbReadOnly);
    for (; !kinds->Eof(); kinds->MoveNext())
        (kinds->Value(1).toInt() != 0 ? m.kindsEnglish : m.kindsChinese) << kinds->Value(0).toString();
    kinds->Close();

    auto agents = db.OpenRecordset(kAgentRowsOfProduct, {proId}, dbReadOnly);
    for (; !agents->Eof(); agents->MoveNext())
        m.agents.append({agents->Fields(schema::kAgentCompanyColumn).Value().toString(),
                         columns(*agents, schema::kAgentContactColumns)});
    agents->Close();

    // This runs last, so a throw for a missing form discards everything read before it.
    readForms(db, m, form);
    return m;
}

qint32 FindProduct(Database &db, const QString &idOrName)
{
    bool isNumber = false;
    const qint32 id = idOrName.toInt(&isNumber);
    // The round trip rejects text that toInt accepts but a user would not mean as an id. For
    // example, "007" parses to 7, but QString::number(7) is "7", so "007" is looked up as a name.
    // A numeric id with no product also falls through to the name lookup.
    if (isNumber && id > 0 && QString::number(id) == idOrName) {
        auto rs = db.OpenRecordset(schema::kProductById, {id}, dbReadOnly);
        const bool found = !rs->Eof();
        rs->Close();
        if (found)
            return id;
    }
    QStringList ids = firstColumn(db, QStringLiteral("SELECT Pro_ID FROM ProductName WHERE ProductName=?"), {idOrName});
    // Several products sharing the name throw with all their ids; no match returns 0.
    if (ids.size() > 1)
        throw DbError(ErrorKind::Other, QStringLiteral("有 %1 种药品的商品名都是“%2”,请用编号指明其中一种: %3。")
                                            .arg(ids.size())
                                            .arg(idOrName, ids.join(QStringLiteral(", "))));
    return ids.isEmpty() ? 0 : ids[0].toInt();
}

} // namespace velmora
