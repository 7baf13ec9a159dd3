// A newcomer's whole session on the demo catalogue, in the order a user works:
// a product is added with every kind of value, each value is changed, the
// database is compacted and queried, then each value and finally the product
// is deleted. The texts typed carry quotes, wildcards, Latin and Chinese, and
// one section is very long; every step is checked in the display column and
// in the database, and the demo products are left as they were.

#include "maintfixture.h"

// The catalogue is written by the velmora-db tool's own code.
#include "demo_catalogue.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace velmora;
using namespace velmora::test;

namespace {

// Each value below has a Changed form that is typed over it later. The originals mix single and
// double quotes, and the changed forms add brackets, percent signs and underscores.
const QString kTrade = QStringLiteral("康复'宁\"片");
const QString kTradeChanged = QStringLiteral("康复'宁\"缓释片 [新]");
// This English name carries a literal '*' and '?'. Its changed form is what the English pattern
// query in findsItByAPattern has to find.
const QString kEName1 = QStringLiteral("Kangfu*Ning?");
const QString kEName1Changed = QStringLiteral("Kangfu Ning 'Forte' 50%_");
// This name is never changed. It sorts after both forms of kEName1, so the ORDER BY EName lists
// always show it second, for example "Kangfu*Ning?|Olé O'Reilly".
const QString kEName2 = QStringLiteral("Olé O'Reilly");
// kKindC is added with the Chinese option and kKindE with the English one. shownKinds reports them
// in that order, as "Chinese/English".
const QString kKindC = QStringLiteral("示例'镇痛'类");
const QString kKindCChanged = QStringLiteral("示例镇痛类(新)*");
const QString kKindE = QStringLiteral("Analgesics & *Wild?*");
const QString kKindEChanged = QStringLiteral("Analgesics \"non-opioid\"");
// The common name is the only value that is both typed with quotes and changed to text with SQL
// LIKE wildcards.
const QString kCommon = QStringLiteral("康复宁'通用名'");
const QString kCommonChanged = QStringLiteral("Kangfuning 康复宁 %_");
// The manufacturer and the common name are each a single value per product, read back through
// ProductName's CommName_ID and Manu_ID.
const QString kMaker = QStringLiteral("Müller & 张氏制药 \"GmbH\"");
const QString kMakerChanged = QStringLiteral("张氏制药(新) O'Hara");
// kAgent1 has its contacts changed and is later deleted. kAgent2 keeps its contacts to the end and
// is the agency still linked after deleteEachValue.
const QString kAgent1 = QStringLiteral("测试代理'甲'公司");
const QString kAgent2 = QStringLiteral("Agent B * ? 代理");
// kForm1 is deleted in deletesEachValue. kForm2 survives, along with its changed 储藏 section.
const QString kForm1 = QStringLiteral("片剂'X'");
const QString kForm2 = QStringLiteral("Syrup 10% *");

// Contact fields as typed, and as the display shows them (trimmed).
const QStringList kContacts1 = {" 王'五 ", "北京市 \"东城区\" 1号", "010-*?", "", "139%_"};
// The empty third field and the padded fifth one check that an emptied value and a trimmed value
// both survive saving. " 138 " is stored and shown as "138".
const QStringList kContacts1Changed = {"赵六", "Shanghai, O'Neil Rd. 5", "", "[0-9]", " 138 "};
// These contacts are never changed. They are checked again after kAgent1's contacts change and
// after kAgent1 is deleted.
const QStringList kContacts2 = {"Li Si", "广州市 'A' 座", "020-1", "2", "3"};

// A multi-line section of some hundred thousand characters.
QString LongText(const QString &line)
{
    // Each of the 4000 lines is prefixed with its own number, for example "第1行:" then the given
    // text. A lost, truncated or reordered line therefore changes the compared text.
    QStringList lines;
    for (int i = 1; i <= 4000; ++i)
        lines << QStringLiteral("第%1行:").arg(i) + line;
    // The lines are joined with '\n' and there is no trailing newline, so trimmed() leaves the
    // whole text unchanged.
    return lines.join(QLatin1Char('\n'));
}

// The section texts saved for the forms, then changed.
struct Section {
    // The dosage form that owns the section. saveSection selects it in cboVelTypeList before the
    // caption.
    QString form;
    // The caption is both the cboSubject entry and the DosageStyle column name that saveSection
    // reads back.
    QString caption;
    // The text as typed. The database and the detail page are both expected to hold it trimmed, so
    // the padded 适应症 text is compared without its outer spaces.
    QString text;
};
// Two sections per form. Every one is saved and then re-read, to show that one save does not
// overwrite another.
const QList<Section> kSections = {
    {kForm1, QStringLiteral("成份"), LongText(QStringLiteral("布洛芬 'Ibuprofen' 0.2g;含 50%_ * ? [a] \"b\" --;"))},
    {kForm1, QStringLiteral("适应症"), QStringLiteral("  用于缓解轻至中度疼痛。\nRelief of mild pain.  ")},
    {kForm2, QStringLiteral("用量用法"), QStringLiteral("成人一次10ml, 一日3次; 'shake well'")},
    {kForm2, QStringLiteral("储藏"), QStringLiteral("遮光,密封保存 (*?%)")},
};
// Only one section per form changes here, so kSections[1] and kSections[2] must still read as
// first saved.
const QList<Section> kSectionsChanged = {
    {kForm1, QStringLiteral("成份"), LongText(QStringLiteral("Ibuprofen 'forte' 0.4g; O'Brien's * ? %_ 改"))},
    {kForm2, QStringLiteral("储藏"), QStringLiteral("阴凉处\n\"不超过20℃\"")},
};

// Splits on CRLF, LF or a lone CR, so comparisons of the detail text do not depend on its line
// endings.
QStringList Lines(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\r?\n|\r")));
}

// The list is taken by value, so the caller's list stays untrimmed.
QStringList Trimmed(QStringList list)
{
    for (QString &s : list)
        s = s.trimmed();
    return list;
}

// The agent's contact block as the display shows it.
QStringList ContactLines(const QStringList &contacts)
{
    // The contacts list needs at least five entries, indexed 0 to 4 in the order of txtAgecy.
    const QStringList t = Trimmed(contacts);
    // For example, kContacts1 gives "业务代理:王'五" first, and the empty fourth field gives the bare
    // line "传呼:".
    return {"业务代理:" + t[0], "地址:" + t[1], "电话:" + t[2], "传呼:" + t[3], "手机:" + t[4]};
}

} // namespace

// QtTest runs the private slots in declaration order. Each slot relies on the product, values and
// current selection left by the one before, so they cannot run alone or be reordered.
class TestWorkflow : public QObject {
    Q_OBJECT

    std::unique_ptr<MaintFixture> fx;
    // This stays 0 until addsTheProduct sets it. catalogueRows treats 0 as "no product yet".
    qint32 pro = 0;                     // the new product
    // Only the four value tables are listed here. Rows in any other table are filtered by Pro_ID
    // alone.
    QMap<QString, qint32> initialMaxIds; // value tables' last key before the session
    // Taken once in initTestCase and compared after every phase, so any change to a demo row fails
    // the phase that caused it.
    QString demoRows;                   // every row of the demo catalogue

    // Every row of the nine tables, but for the new product's own and values added during the session.
    QString catalogueRows() const
    {
        // The predicate returns true for a row that TableRows should leave out of the text.
        return TableRows([this](const QString &table, Recordset &rs) {
            const int proCol = rs.FieldIndex(QStringLiteral("Pro_ID"));
            // The pro != 0 check matters before the product exists: without it, a row whose Pro_ID
            // reads as 0 would be dropped from the snapshot.
            if (proCol >= 0 && pro != 0 && rs.Value(proCol).toInt() == pro)
                return true;
            // Column 0 is read as the table's key. A key above the one recorded before the session
            // marks a value added during it.
            return initialMaxIds.contains(table) && rs.Value(0).toInt() > initialMaxIds[table];
        });
    }

    // Rows of the link tables and ProductName that belong to the new product.
    qlonglong productRows() const
    {
        // The total is summed over five tables. After addsItsValues it is 9: one ProductName row
        // plus two each of kinds, agencies, English names and dosage forms.
        qlonglong n = 0;
        for (const char *t : {"ProductName", "VelmoKinds", "VelAgencies", "VelmoEName", "DosageStyle"})
            n += fx->count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Pro_ID=?").arg(QLatin1String(t)), {pro});
        return n;
    }

    // Everything the database holds about the new product, as text.
    QString productContent() const
    {
        // Reads every field of every row in order and joins them with '|', giving one comparable
        // string per query.
        auto all = [this](const QString &sql) {
            QStringList out;
            auto rs = Module1::gDB->OpenRecordset(sql, {pro}, dbReadOnly);
            for (; !rs->Eof(); rs->MoveNext())
                for (int i = 0; i < rs->FieldCount(); ++i)
                    out << rs->Value(i).toString();
            return out.join(QLatin1Char('|'));
        };
        // LEFT JOINs keep the product's row even when it has no common name or manufacturer. The
        // ORDER BY clauses keep the text stable, so compacts can compare it before and after.
        return QStringList{
            all("SELECT ProductName, CommonName, Manufacturer FROM ProductName"
                " LEFT JOIN CommonNames ON ProductName.CommName_ID=CommonNames.CommName_ID"
                " LEFT JOIN Manufacturer ON ProductName.Manu_ID=Manufacturer.Manu_ID WHERE Pro_ID=?"),
            all("SELECT EName FROM VelmoEName WHERE Pro_ID=? ORDER BY EName"),
            all("SELECT VelmoKinds, LanguageE FROM VelmoKinds INNER JOIN KindsTable"
                " ON VelmoKinds.MIMSKind_ID=KindsTable.MIMSKind_ID WHERE Pro_ID=? ORDER BY VelmoKinds"),
            all("SELECT AgentCompany.* FROM VelAgencies INNER JOIN AgentCompany"
                " ON VelAgencies.Agen_ID=AgentCompany.Agen_ID WHERE Pro_ID=? ORDER BY AgentCompany"),
            all("SELECT * FROM DosageStyle WHERE Pro_ID=? ORDER BY 剂型"),
        }.join(QLatin1Char('\n'));
    }

    void expectDisplay(const QString &expected) const
    {
        // DisplayMismatch returns an empty string when the display agrees, otherwise a description
        // that becomes the failure message.
        const QString mismatch = DisplayMismatch(*fx->w, expected);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The product's English names, stored and shown, in the display's order.
    void expectEnglishNames(const QString &names) const
    {
        // The database order (ORDER BY EName) must equal the order of lstEName, since the same
        // string is checked in both.
        QCOMPARE(fx->values("SELECT EName FROM VelmoEName WHERE Pro_ID=? ORDER BY EName", {pro}, QLatin1Char('|')),
                 names);
        expectDisplay("lstEName=" + names);
    }

    // The kinds the display lists, Chinese then English, left on Chinese.
    QString shownKinds() const
    {
        // The list is read with the English option set, then switched back, so callers are left on
        // Chinese and the result reads "Chinese/English".
        fx->w->optMIMS[1]->setChecked(true);
        const QString english = Joined(*fx->w->lstMIMSList);
        fx->w->optMIMS[0]->setChecked(true);
        return Joined(*fx->w->lstMIMSList) + QLatin1Char('/') + english;
    }

    // Selects a tab (and language) and, when given, an entry of its value list.
    void at(int tab, bool english = false, const QString &entry = {})
    {
        // fx->show picks the tab and the language option. The entry is selected afterwards, from
        // that tab's list.
        fx->show(tab, english);
        if (!entry.isEmpty())
            SelectEntry(*fx->w->cboSubject, entry);
    }

    // Clicks a command, the dialog answered when an answer is given; no message
    // may show and the product stays current.
    void click(QPushButton *button, const QString &answer = QString())
    {
        // A null answer queues nothing, while an empty string would be queued as an answer. So the
        // default QString() means no dialog is expected.
        if (!answer.isNull())
            fx->input.answers = {InputAnswer{answer, 0}};
        fx->msgs.clear();
        button->click();
        // Every queued answer must have been consumed, so a command that never asked for input
        // fails here.
        QVERIFY(fx->input.answers.isEmpty());
        QCOMPARE(Shown(fx->msgs), QString());
        // Adding, saving or changing a value must not switch the current product away from pro.
        QCOMPARE(Module1::glProID, pro);
    }

    // 删除 of the selected entry, confirmed with Yes.
    void remove(int tab, bool english, const QString &entry, IListControl *list = nullptr)
    {
        fx->show(tab, english);
        // Dosage forms are chosen from cboVelTypeList, so deletesEachValue passes that list
        // instead of the default cboSubject.
        SelectEntry(list ? *list : *fx->w->cboSubject, entry);
        fx->msgs.clear();
        fx->w->cmdDel->click();
        // Exactly one message must appear: a question that names the entry being deleted.
        QCOMPARE(fx->msgs.count(), 1);
        QCOMPARE(fx->msgs.last().icon(), int(vbQuestion));
        QVERIFY2(fx->msgs.last().prompt.contains(entry), qPrintable(fx->msgs.last().prompt));
    }

    void saveContacts(const QString &agent, const QStringList &contacts)
    {
        at(kTabAgency, false, agent);
        // The five fields are filled in the same order that ContactLines labels them.
        for (int i = 0; i < 5; ++i)
            fx->w->txtAgecy[i]->setText(contacts[i]);
        click(fx->w->cmdSave);
        const QStringList t = Trimmed(contacts);
        // With the five columns concatenated by ||, a NULL in any of them yields NULL. So this
        // also requires empty fields to be stored as empty text.
        QCOMPARE(fx->value("SELECT 业务代理||'|'||地址||'|'||电话||'|'||传呼||'|'||手机 FROM AgentCompany"
                           " WHERE AgentCompany=?",
                           {agent}),
                 t.join(QLatin1Char('|')));
        expectContacts(agent, contacts);
    }

    void expectContacts(const QString &agent, const QStringList &contacts)
    {
        // Contacts are read back from the agency detail page, not from the edit fields, to check
        // what the display shows after saving.
        fx->w->SelectDetailPage(kPageAgency);
        SelectEntry(*fx->w->cboDetailList, agent);
        QCOMPARE(Lines(fx->w->txtDetail->toPlainText()), ContactLines(contacts));
    }

    void saveSection(const Section &s)
    {
        fx->show(kTabResult);
        // The form must be selected before the caption, because captions belong to a form.
        SelectEntry(*fx->w->cboVelTypeList, s.form);
        SelectEntry(*fx->w->cboSubject, s.caption);
        fx->w->txtComment->setPlainText(s.text);
        click(fx->w->cmdSave);
        // The caption is placed into the SQL as a column name, while pro and the form are bound.
        QCOMPARE(fx->value(QStringLiteral("SELECT %1 FROM DosageStyle WHERE Pro_ID=? AND 剂型=?").arg(s.caption),
                           {pro, s.form}),
                 s.text.trimmed());
        expectSection(s);
    }

    void expectSection(const Section &s)
    {
        // The section is read through the other-detail page, selected by form and then caption,
        // independently of the edit tab used to save it.
        fx->w->SelectDetailPage(kPageOther);
        SelectEntry(*fx->w->cboTypeList, s.form);
        SelectEntry(*fx->w->cboDetailList, s.caption);
        QCOMPARE(fx->w->txtDetail->toPlainText(), s.text.trimmed());
    }

private slots:
    void initTestCase()
    {
        // The fixture is created without any product, and the demo catalogue is written next,
        // inside a committed transaction.
        fx = std::make_unique<MaintFixture>(false);
        {
            Transaction trans(*Module1::gDB);
            QVERIFY(tool::InsertDemoCatalogue(*Module1::gDB) > 0);
            trans.Commit();
        }
        fx->db.install();
        // The form is created and loaded only after the catalogue is written, so its lists start
        // with the demo products.
        fx->w = std::make_unique<frmMain>();
        fx->w->Form_Load();
        // Messages raised while loading are cleared, so the first click's check starts from an
        // empty log.
        fx->msgs.clear();
        // Last keys are taken before anything is added. Values created in this session have higher
        // keys and are excluded from catalogueRows.
        initialMaxIds = {{"CommonNames", fx->newest("CommName_ID", "CommonNames")},
                         {"Manufacturer", fx->newest("Manu_ID", "Manufacturer")},
                         {"KindsTable", fx->newest("MIMSKind_ID", "KindsTable")},
                         {"AgentCompany", fx->newest("Agen_ID", "AgentCompany")}};
        demoRows = catalogueRows();
        // Requires a non-trivial catalogue, so the comparison against demoRows has rows to
        // protect.
        QVERIFY(fx->count("SELECT COUNT(*) FROM ProductName") > 10);
    }

    void addsTheProduct()
    {
        const qlonglong products = fx->count("SELECT COUNT(*) FROM ProductName");
        fx->show(kTabVelName);
        // The trade name is queued as the answer to the add dialog. click is not used here because
        // pro is still 0 and glProID would not match.
        fx->input.answers = {InputAnswer{kTrade, 0}};
        fx->w->cmdAdd->click();
        QCOMPARE(Shown(fx->msgs), QString());
        // The new product is taken to be the highest Pro_ID. The count rising by one and the
        // stored name confirm it.
        pro = fx->newest("Pro_ID", "ProductName");
        QCOMPARE(fx->count("SELECT COUNT(*) FROM ProductName"), products + 1);
        QCOMPARE(fx->value("SELECT ProductName FROM ProductName WHERE Pro_ID=?", {pro}), kTrade);
        QCOMPARE(Module1::glProID, pro);
        QVERIFY(Entries(*fx->w->cboSubject).contains(kTrade));
        // A fresh product shows its name and nothing else.
        expectDisplay("txtProName=" + kTrade + ";txtCommName=;txtManufacturer=;lstEName=;lstMIMS=;cboType=");
    }

    void addsItsValues()
    {
        at(kTabVelName, true);
        click(fx->w->cmdAdd, kEName1);
        at(kTabVelName, true);
        // Two English names are added, so deleting one later can be seen to leave the other.
        click(fx->w->cmdAdd, kEName2);
        expectEnglishNames(kEName1 + "|" + kEName2);

        at(kTabMIMS);
        click(fx->w->cmdAdd, kKindC);
        at(kTabMIMS, true);
        click(fx->w->cmdAdd, kKindE);
        QCOMPARE(shownKinds(), kKindC + "/" + kKindE);

        at(kTabCommName);
        click(fx->w->cmdAdd, kCommon);
        expectDisplay("txtCommName=" + kCommon);
        at(kTabManufacturer);
        click(fx->w->cmdAdd, kMaker);
        expectDisplay("txtManufacturer=" + kMaker + ";txtCommName=" + kCommon + ";txtProName=" + kTrade);

        at(kTabAgency);
        click(fx->w->cmdAdd, kAgent1);
        at(kTabAgency);
        click(fx->w->cmdAdd, kAgent2);
        // kAgent1 is checked again after kAgent2 is saved, proving the second save left the first
        // agency's contacts alone.
        saveContacts(kAgent1, kContacts1);
        saveContacts(kAgent2, kContacts2);
        expectContacts(kAgent1, kContacts1);

        at(kTabResult);
        click(fx->w->cmdAdd, kForm1);
        at(kTabResult);
        click(fx->w->cmdAdd, kForm2);
        // The dosage form list shows kForm2 before kForm1.
        expectDisplay("cboType=" + kForm2 + "|" + kForm1);
        for (const Section &s : kSections)
            saveSection(s);
        for (const Section &s : kSections)
            expectSection(s); // saving one section left the others alone

        // Nine rows: one product, then two each of kinds, agencies, English names and forms.
        QCOMPARE(productRows(), 1 + 2 + 2 + 2 + 2);
        QCOMPARE(fx->value("SELECT CommonName FROM ProductName INNER JOIN CommonNames"
                           " ON ProductName.CommName_ID=CommonNames.CommName_ID WHERE Pro_ID=?",
                           {pro}),
                 kCommon);
        QCOMPARE(fx->value("SELECT Manufacturer FROM ProductName INNER JOIN Manufacturer"
                           " ON ProductName.Manu_ID=Manufacturer.Manu_ID WHERE Pro_ID=?",
                           {pro}),
                 kMaker);
        // Every value added so far has a higher key or the product's Pro_ID, so the remaining rows
        // must equal the demo snapshot.
        QCOMPARE(catalogueRows(), demoRows);
    }

    void changesEachValue()
    {
        at(kTabVelName, false, kTrade);
        // Saving with an answer renames the selected entry to the answered text.
        click(fx->w->cmdSave, kTradeChanged);
        QCOMPARE(fx->value("SELECT ProductName FROM ProductName WHERE Pro_ID=?", {pro}), kTradeChanged);
        expectDisplay("txtProName=" + kTradeChanged);

        at(kTabVelName, true, kEName1);
        click(fx->w->cmdSave, kEName1Changed);
        expectEnglishNames(kEName1Changed + "|" + kEName2);

        at(kTabMIMS, false, kKindC);
        click(fx->w->cmdSave, kKindCChanged);
        at(kTabMIMS, true, kKindE);
        click(fx->w->cmdSave, kKindEChanged);
        QCOMPARE(shownKinds(), kKindCChanged + "/" + kKindEChanged);
        // ORDER BY LanguageE lists the Chinese kind (0) before the English one (1).
        QCOMPARE(fx->values("SELECT VelmoKinds || ':' || LanguageE"
                            " FROM VelmoKinds INNER JOIN KindsTable ON VelmoKinds.MIMSKind_ID=KindsTable.MIMSKind_ID"
                            " WHERE Pro_ID=? ORDER BY LanguageE",
                            {pro}, QLatin1Char('|')),
                 kKindCChanged + ":0|" + kKindEChanged + ":1");

        at(kTabCommName, false, kCommon);
        click(fx->w->cmdSave, kCommonChanged);
        at(kTabManufacturer, false, kMaker);
        click(fx->w->cmdSave, kMakerChanged);
        expectDisplay("txtCommName=" + kCommonChanged + ";txtManufacturer=" + kMakerChanged);
        QCOMPARE(fx->value("SELECT CommonName || '|' || Manufacturer FROM ProductName"
                           " INNER JOIN CommonNames ON ProductName.CommName_ID=CommonNames.CommName_ID"
                           " INNER JOIN Manufacturer ON ProductName.Manu_ID=Manufacturer.Manu_ID WHERE Pro_ID=?",
                           {pro}),
                 kCommonChanged + "|" + kMakerChanged);

        saveContacts(kAgent1, kContacts1Changed);
        // Only kAgent1 was changed. kAgent2 must still show its first contacts.
        expectContacts(kAgent2, kContacts2);
        for (const Section &s : kSectionsChanged)
            saveSection(s);
        // Sections not in kSectionsChanged must still read as first saved.
        expectSection(kSections[1]);
        expectSection(kSections[2]);

        QCOMPARE(productRows(), 1 + 2 + 2 + 2 + 2);
        QCOMPARE(catalogueRows(), demoRows);
    }

    // Compaction keeps the database open under its name with every row, and
    // the display and editing go on. A server database is left to the server:
    // the button only says so.
    void compacts()
    {
        // The product's content and the total row count are taken before compaction and must match
        // after it.
        const QString before = productContent();
        const qlonglong rows = fx->totalRows();
        // The password is in the environment only for the click and is removed afterwards, so no
        // later step sees it.
        qputenv("VELMORA_DB_PASSWORD", TempDb::kPassword.toUtf8());
        fx->w->cmdCompress->click();
        qunsetenv("VELMORA_DB_PASSWORD");
        // The expected text depends on whether the database is a file or on a server, followed by
        // " / " and kInfo.
        QCOMPARE(Shown(fx->msgs), (fx->db.storage() == Storage::File
                                       ? QStringLiteral("压缩完毕!")
                                       : QStringLiteral("数据库在服务器上,由服务器自行整理空间,无需在本程序中压缩。"))
                                      + QStringLiteral(" / %1").arg(kInfo));
        fx->msgs.clear();
        QVERIFY(Module1::gDB && Module1::gDB->IsOpen());
        // Absolute paths are compared, so a relative and an absolute name for the same file both
        // pass.
        QCOMPARE(QFileInfo(Module1::gDB->Name()).absoluteFilePath(), QFileInfo(fx->db.path()).absoluteFilePath());
        QCOMPARE(fx->totalRows(), rows);
        QCOMPARE(productContent(), before);
        QCOMPARE(catalogueRows(), demoRows);

        // The product is made current again before its full display is checked.
        fx->pick(pro);
        expectDisplay("txtProName=" + kTradeChanged + ";txtCommName=" + kCommonChanged + ";txtManufacturer="
                      + kMakerChanged + ";lstEName=" + kEName1Changed + "|" + kEName2 + ";cboType=" + kForm2 + "|"
                      + kForm1);
        expectContacts(kAgent1, kContacts1Changed);
        expectSection(kSectionsChanged[0]);
    }

    // Query mode finds the product by a wildcard pattern ('?' stands for its
    // quote), and picking the result makes it current.
    void findsItByAPattern()
    {
        // optAction[1] selects query mode. The trade name is searched with the Chinese option.
        fx->w->optAction[1]->setChecked(true);
        fx->w->optLanguage[0]->setChecked(true);
        fx->w->SelectSubjectTab(kTabVelName);
        // '?' stands for the quote in kTradeChanged and '*' for the rest. Only that one product is
        // expected back.
        fx->w->cboSubject->edit()->setText(QStringLiteral("康复?宁*"));
        fx->w->cmdQuery->click();
        QCOMPARE(Shown(fx->msgs), QString());
        // A query moves to the result tab and lists the matching trade names.
        QCOMPARE(fx->w->SubjectTab(), int(kTabResult));
        QCOMPARE(Entries(*fx->w->cboSubject), QStringList{kTradeChanged});
        fx->w->cboSubject->SetListIndex(0);
        QCOMPARE(Module1::glProID, pro);
        expectDisplay("txtProName=" + kTradeChanged);

        // English name with its own '*' and '?' found by a pattern.
        fx->w->optLanguage[1]->setChecked(true);
        fx->w->SelectSubjectTab(kTabVelName);
        // This pattern matches kEName1Changed, while the result list still shows the product's
        // trade name.
        fx->w->cboSubject->edit()->setText(QStringLiteral("Kangfu*'Forte'*"));
        fx->w->cmdQuery->click();
        QCOMPARE(Shown(fx->msgs), QString());
        QCOMPARE(Entries(*fx->w->cboSubject), QStringList{kTradeChanged});

        // Maintenance mode is restored and the product picked again, so deletesEachValue starts
        // from it.
        fx->w->optAction[0]->setChecked(true);
        QVERIFY(fx->w->MaintenanceMode());
        fx->pick(pro);
    }

    void deletesEachValue()
    {
        remove(kTabVelName, true, kEName1Changed);
        expectEnglishNames(kEName2);
        remove(kTabMIMS, false, kKindCChanged);
        // With the Chinese kind gone, the part before the '/' is empty.
        QCOMPARE(shownKinds(), "/" + kKindEChanged);
        remove(kTabMIMS, true, kKindEChanged);
        QCOMPARE(shownKinds(), QStringLiteral("/"));
        remove(kTabCommName, false, kCommonChanged);
        expectDisplay("txtCommName=;txtManufacturer=" + kMakerChanged);
        remove(kTabManufacturer, false, kMakerChanged);
        expectDisplay("txtCommName=;txtManufacturer=;txtProName=" + kTradeChanged);
        // Clearing the common name and the manufacturer leaves their keys in ProductName as 0.
        QCOMPARE(fx->value("SELECT CommName_ID || ',' || Manu_ID FROM ProductName WHERE Pro_ID=?", {pro}),
                 QStringLiteral("0,0"));
        remove(kTabAgency, false, kAgent1);
        fx->w->SelectDetailPage(kPageAgency);
        // Only kAgent2 remains, and it is shown with its original contacts.
        QCOMPARE(Joined(*fx->w->cboDetailList), kAgent2);
        QCOMPARE(Lines(fx->w->txtDetail->toPlainText()), ContactLines(kContacts2));
        remove(kTabResult, false, kForm1, fx->w->cboVelTypeList.get());
        expectDisplay("cboType=" + kForm2);
        // kSectionsChanged[1] belongs to kForm2, so it outlives kForm1's deletion.
        expectSection(kSectionsChanged[1]);

        QCOMPARE(fx->count("SELECT COUNT(*) FROM VelmoKinds WHERE Pro_ID=?", {pro}), 0);
        // One agency and one form remain; the product itself goes in deletesTheProduct.
        QCOMPARE(fx->count("SELECT COUNT(*) FROM VelAgencies WHERE Pro_ID=?", {pro}), 1);
        QCOMPARE(fx->values("SELECT 剂型 FROM DosageStyle WHERE Pro_ID=?", {pro}), kForm2);
        QCOMPARE(catalogueRows(), demoRows);
    }

    // Deleting the product takes all its rows and nothing of the demo products.
    void deletesTheProduct()
    {
        const qlonglong products = fx->count("SELECT COUNT(*) FROM ProductName");
        remove(kTabVelName, false, kTradeChanged);
        QCOMPARE(productRows(), 0);
        QCOMPARE(fx->count("SELECT COUNT(*) FROM ProductName"), products - 1);
        QVERIFY(!Entries(*fx->w->cboSubject).contains(kTradeChanged));
        // After the deletion another product becomes current. txtProName must show that product's
        // stored name.
        QVERIFY(Module1::glProID != pro);
        QCOMPARE(fx->w->txtProName->text(), fx->value("SELECT ProductName FROM ProductName WHERE Pro_ID=?",
                                                      {Module1::glProID}));
        QCOMPARE(catalogueRows(), demoRows);
    }

    // The fixture is released once, after the last slot.
    void cleanupTestCase() { fx.reset(); }
};

// Creates the application and runs the slots in declaration order.
QTEST_MAIN(TestWorkflow)
#include "test_workflow.moc"
