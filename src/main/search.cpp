// The main window's side of the full-text search: opening the search window
// and showing a chosen hit in the display column.

#include "main/frmmain.h"

#include "db/fulltext.h"
#include "db/module1.h"
#include "db/statements.h"
#include "db/errorbox.h"
#include "main/frmsearch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>

#include <limits>

namespace velmora {

void frmMain::cmdSearch_Click()
{
    if (!search_) {
        search_ = new frmSearch(this);
        connect(search_, &frmSearch::hitChosen, this,
                [this](const SectionHit &hit, const QString &queryText) { ShowSearchHit(hit, queryText); });
        // The marks belong to the text they were found in: another text drops them.
        connect(txtDetail, &QPlainTextEdit::textChanged, this, [this] {
            if (!txtDetail->extraSelections().isEmpty())
                txtDetail->setExtraSelections({});
        });
    }
    search_->show();
    search_->raise();
    search_->activateWindow();
    search_->txtQuery->setFocus(Qt::ShortcutFocusReason);
    search_->txtQuery->selectAll();
}

void frmMain::ShowSearchHit(const SectionHit &hit, const QString &queryText)
{
    Guarded([&] { showHit(hit, queryText); });
}

namespace {

bool exists(const QString &sql, const Params &params)
{
    auto rs = Module1::Db().OpenRecordset(sql, params, dbReadOnly);
    const bool found = !rs->Eof();
    rs->Close();
    return found;
}

int entryOf(const IListControl &list, qint64 proId)
{
    if (proId < std::numeric_limits<qint32>::min() || proId > std::numeric_limits<qint32>::max())
        return -1;
    return list.FindItemData(qint32(proId));
}

} // namespace

void frmMain::showHit(const SectionHit &hit, const QString &queryText)
{
    // A hit found before the catalogue changed may name a product or form that
    // is gone: that is told before anything changes.
    const DbError productGone(ErrorKind::Other,
                              QStringLiteral("找不到商品“%1”,它可能已被删除。请重新检索。").arg(hit.productName));
    const DbError formGone(ErrorKind::Other, QStringLiteral("商品“%1”已没有剂型“%2”,它可能已被修改。请重新检索。")
                                                 .arg(hit.productName, hit.form));
    if (!exists(schema::kProductById, {hit.proId}))
        throw productGone;
    if (!exists(schema::kFormByName, {hit.proId, hit.form}))
        throw formGone;

    // The 商品名 tab lists every product in both modes, and picking there is how
    // a product becomes current; the mode stays as it is. (The other tabs list a
    // product's own values in maintenance mode, or values of all products.)
    if (!optLanguage[0]->isChecked())
        optLanguage[0]->setChecked(true);
    // A list filled before the product was added is filled again.
    if (SubjectTab() != kTabVelName || entryOf(*cboSubject, hit.proId) < 0)
        SelectSubjectTab(kTabVelName);
    const int entry = entryOf(*cboSubject, hit.proId);
    if (entry < 0)
        throw productGone;
    cboSubject->SetListIndex(entry);
    if (Module1::glProID != hit.proId)
        return; // the lookup failed and said why

    int form = cboTypeList->FindExact(hit.form);
    if (form < 0) { // a form added since the column was shown
        LoadProductInfo();
        form = cboTypeList->FindExact(hit.form);
    }
    if (form < 0)
        throw formGone;
    cboTypeList->SetListIndex(form); // cboType has no click handling: the section choice below reads it
    SelectDetailPage(kPageOther);
    if (hit.section < 0 || hit.section >= cboDetailList->ListCount())
        return;
    cboDetailList->SetListIndex(hit.section);

    // Every occurrence of the terms is marked; the first is selected and scrolled to.
    QList<QTextEdit::ExtraSelection> marks;
    for (const auto &[start, length] : FindTerms(txtDetail->toPlainText(), queryText)) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(txtDetail->document());
        mark.cursor.setPosition(start);
        mark.cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        mark.format.setBackground(HitColour());
        mark.format.setForeground(QColor(Qt::black));
        mark.format.setFontWeight(QFont::Bold);
        marks << mark;
    }
    txtDetail->setExtraSelections(marks);
    if (!marks.isEmpty()) {
        txtDetail->setTextCursor(marks.first().cursor);
        txtDetail->ensureCursorVisible();
    }
}

} // namespace velmora
