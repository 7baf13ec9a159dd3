// 更正拼音码: the user corrects the pinyin code of the selected name where its
// reading is still wrong; the corrected code is kept (CodeFixed) until the
// name changes, and an emptied code goes back to the computed one.

#include "maint/namecode.h"
#include "maint/editview.h"
#include "maint/maint.h"
#include "maint/maintcommon.h"

#include "db/codesearch.h"
#include "db/errorbox.h"
#include "db/module1.h"
#include "db/namekeys.h"
#include "db/pinyin.h"

#include <QApplication>
#include <QInputDialog>

namespace velmora {

namespace {

std::optional<QString> askWithDialog(const QString &name, const QString &code)
{
    bool ok = false;
    const QString text = QInputDialog::getText(
        QApplication::activeWindow(), kAppTitle,
        QStringLiteral("“%1”的拼音码（字母和数字；清空则恢复自动生成的拼音码）：").arg(name), QLineEdit::Normal,
        code, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

CodeAsker &installedAsker()
{
    static CodeAsker asker;
    return asker;
}

// The table whose names the tab lists; null for lists without pinyin codes
// (English names and categories, dosage forms, sections).
const NameColumn *columnOfSubject(Subject subject)
{
    switch (subject) {
    case Subject::ProName:
        return NameColumnOf(QStringLiteral("ProductName"));
    case Subject::CommName:
        return NameColumnOf(QStringLiteral("CommonNames"));
    case Subject::MIMS_C:
        return NameColumnOf(QStringLiteral("KindsTable"));
    case Subject::Manufacturer:
        return NameColumnOf(QStringLiteral("Manufacturer"));
    case Subject::Agent:
        return NameColumnOf(QStringLiteral("AgentCompany"));
    default:
        return nullptr;
    }
}

// The name's code as stored (a corrected one first); computed when the row has none yet.
QString storedCode(const NameColumn &column, const QString &name)
{
    const auto rs = Module1::gDB->OpenRecordset(
        QStringLiteral("SELECT TOP 1 %1 FROM %2 WHERE %3=?")
            .arg(QStringLiteral("coalesce(CodeFixed,NameCode)"), column.table, column.column),
        {name}, dbReadOnly);
    const QVariant code = rs->Eof() ? QVariant() : rs->Value(0);
    return code.isNull() ? ReadName(name).code : code.toString();
}

} // namespace

std::optional<QString> AskNameCode(const QString &name, const QString &code)
{
    const CodeAsker &asker = installedAsker();
    return asker ? asker(name, code) : askWithDialog(name, code);
}

CodeAsker SetCodeAsker(CodeAsker asker)
{
    CodeAsker previous = std::move(installedAsker());
    installedAsker() = std::move(asker);
    return previous;
}

void CorrectCode(EditView &f)
{
    const NameColumn *column = columnOfSubject(maint::SubjectOfTab(f.SubjectTab(), maint::Chinese(f)));
    if (!column || f.SubjectTab() == kTabResult) {
        maint::Inform(QStringLiteral("只有中文名称有拼音码：请在商品名、通用名、中文分类、生产厂家或代理商列表中选择。"));
        return;
    }
    IListControl &list = f.SubjectList();
    const int index = list.ListIndex();
    if (index < 0) {
        maint::Inform(QStringLiteral("请先在列表中选择要更正拼音码的名称。"));
        return;
    }
    const QString name = list.List(index);
    QString code;
    if (!Guarded([&] { code = storedCode(*column, name); }))
        return;

    // Asked again, with what was typed, until the code is valid or the user cancels.
    for (;;) {
        const std::optional<QString> answer = AskNameCode(name, code);
        if (!answer)
            return;
        code = answer->trimmed();
        if (code.isEmpty() || IsPinyinCode(code))
            break;
        MsgBox(QStringLiteral("拼音码只能由字母和数字组成。"), vbExclamation);
    }
    if (!maint::InTransaction([&](Database &db) { CorrectNameCode(db, *column, name, code); }))
        return;

    // The list is read again, in its order, with the entry still selected.
    f.RefreshSubjectList();
    const int at = list.FindExact(name);
    if (at >= 0 && list.ListIndex() != at)
        list.SetListIndex(at);
}

} // namespace velmora
