/*
 * The search window builds its query row, section choice and paged result table, then drives them
 * through SearchResultModel. A search first checks that the typed text yields terms, then runs
 * under a wait cursor, selects the first hit and leaves counting every hit to a zero-delay timer,
 * so the first page shows before the count. showCount gives the label one of three states: no
 * results, counting, or the total. Activating a row emits hitChosen with that hit and the text the
 * results were searched for.
 */
#include "main/frmsearch.h"

#include "db/errorbox.h"
#include "db/schema.h"
#include "main/artwork.h"
#include "main/searchresults.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QTimer>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace velmora {

namespace {

// A label captions the control after it: the control's accessible name is the
// caption as shown (the access key as "(F)"), without its colon.
void labelFor(QLabel *label, QWidget *control)
{
    // The buddy lets the access key move focus to the control; for example "检索内容(&F):" gives the
    // accessible name "检索内容(F)".
    label->setBuddy(control);
    QString name = label->text().remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    control->setAccessibleName(name);
    // The combo's popup list gets the same name, so it is announced with the caption too.
    if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->view()->setAccessibleName(name);
}

// Holds the application's wait cursor for the life of a scope and restores it on any way out of
// that scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Sets the object name and returns the same pointer, so a control can be created, named and stored
// in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

frmSearch::frmSearch(QWidget *parent, int pageSize) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("全文检索"));
    setWindowIcon(AppIcon());

    lblQuery = named(new QLabel(QStringLiteral("检索内容(&F):"), this), "lblQuery");
    txtQuery = named(new QLineEdit(this), "txtQuery");
    txtQuery->setPlaceholderText(QStringLiteral("例如 孕妇 或 \"华法林 合用\""));
    labelFor(lblQuery, txtQuery);

    lblSection = named(new QLabel(QStringLiteral("章节(&T):"), this), "lblSection");
    cboSection = named(new QComboBox(this), "cboSection");
    // Entry 0 is "all sections", so the captions start at index 1; cmdFind_Click subtracts one
    // from the index.
    cboSection->addItem(QStringLiteral("全部章节"));
    cboSection->addItems(kSectionCaptions);
    labelFor(lblSection, cboSection);

    cmdFind = named(new QPushButton(QStringLiteral("检索(&S)"), this), "cmdFind");
    cmdFind->setAutoDefault(true); // Enter presses it when it has the focus

    lblResults = named(new QLabel(QStringLiteral("检索结果(&R):"), this), "lblResults");
    lblCount = named(new QLabel(this), "lblCount");
    lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    results_ = new SearchResultModel(this, pageSize);
    grdResults = named(new QTableView(this), "grdResults");
    grdResults->setModel(results_);
    grdResults->setItemDelegateForColumn(SearchResultModel::ColSnippet, new SnippetDelegate(grdResults));
    grdResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResults->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResults->setTabKeyNavigation(false); // Tab leaves the list, the arrows move in it
    grdResults->setWordWrap(false);
    grdResults->verticalHeader()->hide();
    // Each row is one line of text plus 90 twips of padding.
    grdResults->verticalHeader()->setDefaultSectionSize(grdResults->fontMetrics().height() + Twips(this, 90));
    grdResults->horizontalHeader()->setStretchLastSection(true);
    grdResults->horizontalHeader()->setHighlightSections(false);
    // Widths of the first three columns; the last column stretches to fill the table.
    const int columnWidths[] = {1800, 1100, 1300};
    for (int c = 0; c < 3; ++c)
        grdResults->setColumnWidth(c, Twips(this, columnWidths[c]));
    labelFor(lblResults, grdResults);

    auto *grid = new QGridLayout(this);
    const int margin = Twips(this, 120);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setHorizontalSpacing(Twips(this, 120));
    grid->setVerticalSpacing(Twips(this, 90));
    grid->addWidget(lblQuery, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(txtQuery, 0, 1);
    grid->addWidget(cmdFind, 0, 2);
    grid->addWidget(lblSection, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(cboSection, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto *resultsRow = new QHBoxLayout;
    resultsRow->addWidget(lblResults);
    resultsRow->addStretch(1);
    resultsRow->addWidget(lblCount);
    grid->addLayout(resultsRow, 2, 0, 1, 3);
    grid->addWidget(grdResults, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    setTabOrder(txtQuery, cboSection);
    setTabOrder(cboSection, cmdFind);
    setTabOrder(cmdFind, grdResults);
    resize(Twips(this, 10800), Twips(this, 6600));

    // Enter in the query box and the button run the same search.
    connect(txtQuery, &QLineEdit::returnPressed, this, [this] { cmdFind_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cboSection, qOverload<int>(&QComboBox::activated), this, [this](int) { cboSection_Click(); });
    // Enter or a double-click on a hit chooses it.
    connect(grdResults, &QAbstractItemView::activated, this, &frmSearch::grdResults_Activated);
    // Ctrl+F in this window goes back to the query; Esc closes the window.
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        txtQuery->setFocus(Qt::ShortcutFocusReason);
        txtQuery->selectAll();
    });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // Starts with an empty count label, as there are no results yet.
    showCount();
}

void frmSearch::cmdFind_Click()
{
    const QString text = txtQuery->text();
    // A query that cannot be searched (no term, an unmatched quote) is told
    // before anything is read; the text stays as typed to be put right.
    if (!Guarded([&] { SearchTerms(text); })) {
        txtQuery->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The section is the combo index less one: index 0 (全部章节) gives -1 for all sections, and index
    // 1 gives 0, the first caption.
    const SearchQuery query{text, cboSection->currentIndex() - 1};
    // The first search after many writes indexes the queued sections first.
    if (!Guarded(QStringLiteral("无法检索:"), [&] {
            const WaitCursor wait; // gone before a failure is shown
            results_->Search(query);
        }))
        return;
    showCount();
    // The first hit is made current, so arrow keys and Enter work from the top at once.
    if (results_->rowCount() > 0)
        grdResults->setCurrentIndex(results_->index(0, 0));
    grdResults->scrollToTop();
    // Counting reads every hit: done once the first page is on screen.
    if (!results_->CountKnown())
        QTimer::singleShot(0, this, [this] {
            Guarded(QStringLiteral("无法统计命中数:"), [&] { results_->CountHits(); });
            showCount();
        });
}

void frmSearch::cboSection_Click()
{
    // A blank query or an empty result list is not searched again, so changing the section alone
    // does not report a bad query.
    if (results_->HasResults() && !txtQuery->text().trimmed().isEmpty())
        cmdFind_Click();
}

void frmSearch::grdResults_Activated(const QModelIndex &index)
{
    // Indexes outside the model's current rows are ignored.
    if (!index.isValid() || index.row() >= results_->rowCount())
        return;
    // The query text is taken from the results, not from txtQuery, so text typed after the search
    // does not change what gets marked.
    emit hitChosen(results_->Hit(index.row()), results_->Query().text);
}

void frmSearch::showCount()
{
    // No results yet, counting still pending, or the known total.
    if (!results_->HasResults())
        lblCount->clear();
    else if (!results_->CountKnown())
        lblCount->setText(QStringLiteral("正在统计…"));
    else
        lblCount->setText(QStringLiteral("共 %1 处").arg(results_->Total()));
}

} // namespace velmora
