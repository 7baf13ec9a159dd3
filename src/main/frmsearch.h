#pragma once
// The full-text search window: a query over the monograph sections of every
// dosage form, all sections or one, with the hits listed a page at a time.
// Choosing a hit (double-click or Enter) emits hitChosen; the main window
// makes its product current and shows the section with the hits marked.

#include "db/fulltext.h"
#include "main/searchresults.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velmora {

class frmSearch : public QWidget {
    Q_OBJECT
public:
    explicit frmSearch(QWidget *parent = nullptr, int pageSize = SearchResultModel::kDefaultPageSize);

    QLabel *lblQuery;
    QLineEdit *txtQuery;
    QLabel *lblSection;
    QComboBox *cboSection; // 全部章节, then the eleven section captions
    QPushButton *cmdFind;
    QLabel *lblResults;
    QTableView *grdResults;
    QLabel *lblCount;      // 共 n 处

    SearchResultModel *Results() const { return results_; }

    // Searches for the text in txtQuery in the chosen section; a bad query or a
    // failure is shown and keeps the query and the results shown before.
    void cmdFind_Click();
    // The section choice runs the search again when results are shown.
    void cboSection_Click();
    // Chooses the hit in the row of index.
    void grdResults_Activated(const QModelIndex &index);

signals:
    void hitChosen(const velmora::SectionHit &hit, const QString &queryText);

private:
    void showCount();

    SearchResultModel *results_;
};

} // namespace velmora
