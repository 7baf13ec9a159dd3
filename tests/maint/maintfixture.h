#pragma once
// The main window on the sample database with the input dialog answered from
// a script, and helpers to read the database, the lists and the display.

#include "../main/mainfixture.h"

#include "db/module1.h"
#include "db/msgbox.h"
#include "input/frminput.h"
#include "input/inputseam.h"
#include "../input/inputdriver.h"
#include "widgets/simplecombo.h"

#include <QApplication>
#include <QTest>

#include <functional>

namespace velmora::test {

// The style of the program's information boxes.
const int kInfo = vbOKOnly | vbInformation;
// A failure the database reports, shown as every handler shows one.
const int kFailure = vbOKOnly | vbExclamation;

// Answers the input dialog from a queue and records what was asked. With an
// empty queue the real dialog runs.
struct ScriptedInput {
    ScriptedInput()
    {
        previous = SetInputRunner([this](const InputRequest &r) {
            asked.append(r);
            if (whileAsked)
                whileAsked();
            if (answers.isEmpty())
                return previous(r);
            return answers.takeFirst();
        });
    }
    ~ScriptedInput() { SetInputRunner(previous); }

    QList<InputAnswer> answers;
    QList<InputRequest> asked;
    std::function<void()> whileAsked; // runs while the dialog is up, before it answers
    InputRunner previous;
};

// The main window's fixture with the messages of loading cleared and the
// input dialog scripted.
struct MaintFixture : MainFixture {
    explicit MaintFixture(bool withSampleData = true) : MainFixture(withSampleData) { msgs.clear(); }

    // Selects a tab (and the language option first), as the user does.
    void show(int tab, bool english = false)
    {
        w->optLanguage[english ? 1 : 0]->setChecked(true);
        w->SelectSubjectTab(tab);
    }

    // Makes product id current through the Chinese trade-name list, as a user's pick does.
    void pick(qint32 id)
    {
        show(kTabVelName);
        PickProduct(*w, id);
        QCOMPARE(Module1::glProID, id);
    }

    // The first value of a statement, read on the program's own connection
    // (opening another one costs a key derivation); "<no row>" without a row.
    QString value(const QString &sql, const Params &params = {}) const
    {
        auto rs = Module1::gDB->OpenRecordset(sql, params, dbReadOnly);
        return rs->Eof() ? QStringLiteral("<no row>") : rs->Value(0).toString();
    }
    qlonglong count(const QString &sql, const Params &params = {}) const { return value(sql, params).toLongLong(); }
    // The first column of every row, joined by sep ("" without a row): what
    // group_concat gives on a file, in the statement's own order.
    QString values(const QString &sql, const Params &params = {}, QChar sep = QLatin1Char(',')) const
    {
        QStringList out;
        for (auto rs = Module1::gDB->OpenRecordset(sql, params, dbReadOnly); !rs->Eof(); rs->MoveNext())
            out << rs->Value(0).toString();
        return out.join(sep);
    }

    // The newest id of a table's key, standing for "the row just added".
    qint32 newest(const char *key, const char *table) const
    {
        return qint32(count(QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(key), QLatin1String(table))));
    }

    // Rows of all nine data tables together.
    qlonglong totalRows() const
    {
        qlonglong n = 0;
        for (const char *t : {"ProductName", "CommonNames", "Manufacturer", "KindsTable", "VelmoKinds",
                              "AgentCompany", "VelAgencies", "VelmoEName", "DosageStyle"})
            n += count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
        return n;
    }

    ScriptedInput input;
};

// Every row of the nine tables but those skip() picks out, as "table:cells",
// sorted, one per line: a snapshot to compare before and after a command.
inline QString TableRows(const std::function<bool(const QString &table, Recordset &rs)> &skip)
{
    QStringList out;
    for (const QString &table : kDataTables) {
        auto rs = Module1::gDB->OpenRecordset(QStringLiteral("SELECT * FROM ") + table, {}, dbReadOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            if (skip(table, *rs))
                continue;
            QStringList cells;
            for (int i = 0; i < rs->FieldCount(); ++i)
                cells << rs->Value(i).toString();
            out << table + QLatin1Char(':') + cells.join(QLatin1Char(','));
        }
    }
    out.sort();
    return out.join(QLatin1Char('\n'));
}

// A list's entries joined by '|'.
inline QString Joined(const IListControl &list)
{
    return Entries(list).join(QLatin1Char('|'));
}

// Selects the entry with this text in a list (runs its click handling).
inline void SelectEntry(IListControl &list, const QString &entry)
{
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == entry)
            return list.SetListIndex(i);
    QFAIL(qPrintable(QStringLiteral("no entry %1").arg(entry)));
}

// The messages shown, one per line: "prompt / style".
inline QString Shown(const MsgBoxRecorder &msgs)
{
    QStringList out;
    for (const ShownMessage &m : msgs.shown)
        out << QStringLiteral("%1 / %2").arg(m.prompt).arg(m.style);
    return out.join(QLatin1Char('\n'));
}

// What a display control shows: a text box's text, a list's entries joined by '|'.
inline QString Display(const frmMain &w, const QString &control)
{
    if (control == QLatin1String("lstEName"))
        return Joined(*w.lstENameList);
    if (control == QLatin1String("lstMIMS"))
        return Joined(*w.lstMIMSList);
    if (control == QLatin1String("cboType"))
        return Joined(*w.cboTypeList);
    if (control == QLatin1String("cboVelType"))
        return Joined(*w.cboVelTypeList);
    if (auto *t = w.findChild<QLineEdit *>(control))
        return t->text();
    if (auto *t = w.findChild<QPlainTextEdit *>(control))
        return t->toPlainText();
    return QStringLiteral("<no control %1>").arg(control);
}

// Checks "control=value;control=value" against the display.
inline QString DisplayMismatch(const frmMain &w, const QString &expected)
{
    for (const QString &pair : expected.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString control = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        const QString actual = Display(w, control);
        if (actual != value)
            return QStringLiteral("%1: expected \"%2\", shows \"%3\"").arg(control, value, actual);
    }
    return QString();
}

} // namespace velmora::test
