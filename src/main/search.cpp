// The main window's side of the full-text search: opening the search window
// and showing a chosen hit in the display column.

#include "main/frmmain.h"

#include "db/fulltext.h"
#include "db/module1.h"
#include "db/errorbox.h"
#include "main/frmsearch.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>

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

// A hit found before the catalogue changed may name a product or form that is gone.
void frmMain::showHit(const SectionHit &hit, const QString &queryText)
{
    // The 商品名 tab lists every product in both modes, and picking there is how
    // a product becomes current; the mode stays as it is. Other tabs list a
    // product's own values (maintenance) or values of all products (query).
    if (!optLanguage[0]->isChecked())
        optLanguage[0]->setChecked(true);
    if (SubjectTab() != kTabVelName)
        SelectSubjectTab(kTabVelName);
    int entry = -1;
    for (int i = 0; i < cboSubject->ListCount() && entry < 0; ++i)
        if (cboSubject->ItemData(i) == hit.proId)
            entry = i;
    if (entry < 0)
        throw DbError(ErrorKind::Other,
                      QStringLiteral("找不到商品“%1”,它可能已被删除。请重新检索。").arg(hit.productName));
    cboSubject->SetListIndex(entry);
    if (Module1::glProID != hit.proId)
        return; // the lookup failed and said why

    int form = -1;
    for (int i = 0; i < cboTypeList->ListCount() && form < 0; ++i)
        if (cboTypeList->List(i) == hit.form)
            form = i;
    if (form < 0)
        throw DbError(ErrorKind::Other, QStringLiteral("商品“%1”已没有剂型“%2”,它可能已被修改。请重新检索。")
                                            .arg(hit.productName, hit.form));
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
