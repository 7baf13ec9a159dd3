// The main window's arrangement: Qt layouts that follow the design
// proportions, and which left-column controls each mode and tab shows.
//
// Sizes are designed in twips (1/1440 inch) and converted for the screen,
// so the window keeps its proportions at any DPI.

#include "main/frmmain.h"
#include "widgets/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Design sizes, in twips.
constexpr int kMinOuterWidth = 10000;
constexpr int kMinOuterHeight = 7000;
constexpr int kMargin = 120;
constexpr int kSubjectColumn = 4800;   // width of tbsSubject
constexpr int kColumnGap = 285;        // left column to the display labels
constexpr int kButtonWidth = 855;
constexpr int kButtonHeight = 350;
constexpr int kButtonGap = 135;
constexpr int kRowGap = 60;
constexpr int kListBoxHeight = 960;    // lstEName, lstMIMS
constexpr int kAgencyListHeight = 2340; // cboSubject on the 代理商 tab, maintenance mode
constexpr int kOtherListHeight = 1980;  // cboSubject on the 其它 tab, maintenance mode
constexpr int kShownNameLength = 10;    // characters a display field shows at the least

// The button's design size, or more where its caption needs it. The style's
// own minimum width (80 pixels in some styles) is not applied: it would push
// the left column past its design width and narrow the display column.
QSize buttonSize(const QPushButton *b)
{
    const QStyle *style = b->style();
    const int frame = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b)
        + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    const QSize caption = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()) + QSize(frame, frame);
    return QSize(Twips(b, kButtonWidth), qMax(Twips(b, kButtonHeight), b->sizeHint().height())).expandedTo(caption);
}

QFrame *newPage(QWidget *parent)
{
    auto *page = new QFrame(parent);
    page->setFrameShape(QFrame::StyledPanel);
    page->setFrameShadow(QFrame::Raised);
    return page;
}

// The window is at least its minimum outer size, and large enough for what the
// arrangement shows (larger fonts need more); a smaller window grows to it.
void keepMinimumSize(frmMain &w)
{
    // The minimum is an outer size; the window frame comes off it. Before the
    // window is first shown its frame is unknown, and the design size stands.
    const QSize frame = w.frameGeometry().size() - w.geometry().size();
    const QSize outer = w.isVisible() ? w.MinimumOuterSize() - frame : QSize(0, 0);
    const QSize minimum = outer.expandedTo(w.layout()->minimumSize());
    if (w.minimumSize() != minimum)
        w.setMinimumSize(minimum);
    if (w.width() < minimum.width() || w.height() < minimum.height())
        w.resize(w.size().expandedTo(minimum));
}

} // namespace

QSize frmMain::MinimumOuterSize() const
{
    return QSize(Twips(this, kMinOuterWidth), Twips(this, kMinOuterHeight));
}

void frmMain::createLayout()
{
    const int margin = Twips(this, kMargin);

    // ---- left column: logo, modes, subject tabs, commands ----
    auto *modes = new QHBoxLayout(Picture2);
    modes->setContentsMargins(Twips(this, 135), 0, 0, 0);
    modes->setSpacing(Twips(this, 225));
    modes->addWidget(optAction[0]);
    modes->addWidget(optAction[1]);
    modes->addStretch();

    auto *languages = new QHBoxLayout(languageRow_);
    languages->setContentsMargins(Twips(this, 120), 0, 0, 0);
    languages->setSpacing(Twips(this, 120));
    languages->addWidget(optLanguage[0]);
    languages->addWidget(optLanguage[1]);
    languages->addStretch();

    auto *velType = new QHBoxLayout(picVelType);
    velType->setContentsMargins(0, 0, 0, 0);
    velType->addWidget(lblInfo[5]);
    velType->addWidget(cboVelType, 1);

    auto *agency = new QGridLayout(picAgency);
    agency->setContentsMargins(0, Twips(this, 60), 0, 0);
    agency->setVerticalSpacing(Twips(this, 90));
    for (int i = 0; i < 5; ++i) {
        agency->addWidget(lblInfo[i], i, 0, Qt::AlignRight | Qt::AlignVCenter);
        agency->addWidget(txtAgecy[i], i, 1);
    }
    agency->setColumnStretch(1, 1);
    picAgency->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    subjectPage_ = newPage(this);
    subjectPageLayout_ = new QVBoxLayout(subjectPage_);
    subjectPageLayout_->setContentsMargins(margin, margin, margin, margin);
    subjectPageLayout_->setSpacing(Twips(this, 60));
    subjectPageLayout_->addWidget(languageRow_);
    subjectPageLayout_->addWidget(picVelType);
    subjectPageLayout_->addWidget(cboSubject, 1);
    subjectPageLayout_->addWidget(picAgency);
    subjectPageLayout_->addWidget(txtComment, 1);
    subjectPageLayout_->addStretch(0); // takes the rest when no list fills the page

    // Buttons in the even columns; the odd columns are the gaps between them,
    // which share what the left column has beyond the buttons' own widths.
    auto *buttons = new QGridLayout;
    buttons->setHorizontalSpacing(0);
    buttons->setVerticalSpacing(Twips(this, kRowGap));
    QPushButton *rows[2][5] = {{cmdAdd, cmdDel, cmdSave, cmdQuery, cmdClose},
                               {cmdClear, cmdSearch, cmdCompress, cmdAbout, cmdHelp}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            if (QPushButton *b = rows[r][c]) {
                b->setFixedSize(buttonSize(b));
                buttons->addWidget(b, r, 2 * c);
            }
    for (int gap = 1; gap < 9; gap += 2) {
        buttons->setColumnMinimumWidth(gap, Twips(this, kButtonGap));
        buttons->setColumnStretch(gap, 1);
    }

    auto *leftColumn = new QWidget(this);
    auto *left = new QVBoxLayout(leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(Picture1);
    left->addSpacing(Twips(this, 85));
    left->addWidget(Picture2);
    left->addSpacing(Twips(this, 65));
    left->addWidget(tbsSubject);
    left->addWidget(subjectPage_, 1);
    left->addSpacing(margin);
    left->addLayout(buttons);

    // ---- right column: the current product ----
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(Twips(this, 240));
    fields->setVerticalSpacing(Twips(this, 96));
    auto *mimsCaption = new QVBoxLayout;
    mimsCaption->setSpacing(Twips(this, 60));
    mimsCaption->addWidget(lblLabel[3], 0, Qt::AlignRight);
    auto *mimsOptions = new QVBoxLayout(Picture3);
    mimsOptions->setContentsMargins(0, 0, 0, 0);
    mimsOptions->addWidget(optMIMS[0]);
    mimsOptions->addWidget(optMIMS[1]);
    mimsCaption->addWidget(Picture3, 0, Qt::AlignRight);
    mimsCaption->addStretch();
    QWidget *shown[6] = {txtProName, txtCommName, lstEName, lstMIMS, cboType, txtManufacturer};
    for (int i = 0; i < 6; ++i) {
        const Qt::Alignment a = Qt::AlignRight | (i == 2 ? Qt::AlignTop : Qt::AlignVCenter);
        if (i == 3)
            fields->addLayout(mimsCaption, i, 0);
        else
            fields->addWidget(lblLabel[i], i, 0, a);
        fields->addWidget(shown[i], i, 1);
    }
    fields->setColumnStretch(1, 1);
    // However small the window, a name of ten Chinese characters stays readable
    // whole; with a larger font the window's minimum grows for it, not only the
    // left column (whose tab captions widen with the font).
    fields->setColumnMinimumWidth(
        1, txtProName->fontMetrics().horizontalAdvance(QString(kShownNameLength, QChar(0x836F))) + Twips(this, kMargin));
    lstEName->setFixedHeight(Twips(this, kListBoxHeight));
    lstMIMS->setFixedHeight(Twips(this, kListBoxHeight));

    auto *detailPage = newPage(this);
    auto *detail = new QVBoxLayout(detailPage);
    detail->setContentsMargins(margin, margin, margin, margin);
    detail->setSpacing(Twips(this, 90));
    detail->addWidget(cboDetail);
    detail->addWidget(txtDetail, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addSpacing(Twips(this, 120));
    right->addLayout(fields);
    right->addSpacing(Twips(this, 90));
    right->addWidget(tbsDetail);
    right->addWidget(detailPage, 1);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(Twips(this, 105), margin, margin, margin);
    root->setSpacing(Twips(this, kColumnGap));
    root->addWidget(leftColumn);
    root->addLayout(right, 1);

    // The left column keeps its width; every extra pixel goes to the display column.
    leftColumn->setFixedWidth(qMax(Twips(this, kSubjectColumn), left->sizeHint().width()));
    // The minimum is set by each arrangement, once it has hidden the panels its
    // tab does not show: counting them all would open the window taller than
    // its design size.
    resize(Twips(this, 10860), Twips(this, 6960));
}

void frmMain::ArrangeControls()
{
    const int tab = SubjectTab();
    if (tab < kTabVelName || tab > kTabResult)
        return;
    const bool maintenance = MaintenanceMode();
    const bool languages = tab == kTabVelName || tab == kTabMIMS;
    const bool agency = maintenance && tab == kTabAgency;
    const bool other = maintenance && tab == kTabResult;

    languageRow_->setVisible(languages);
    optLanguage[0]->setVisible(languages);
    optLanguage[1]->setVisible(languages);
    picAgency->setVisible(agency);
    picAgency->setEnabled(agency);
    picVelType->setVisible(other);
    picVelType->setEnabled(other);
    txtComment->setVisible(other);

    // Beside a panel the list has its design height, and less only where the
    // page is too short for both: the panel's fields are never covered. (A
    // stretch factor would make the layout ignore that height.)
    cboSubject->setMinimumHeight(0);
    cboSubject->setMaximumHeight(agency || other ? Twips(this, agency ? kAgencyListHeight : kOtherListHeight)
                                                 : QWIDGETSIZE_MAX);
    subjectPageLayout_->setStretchFactor(cboSubject, agency || other ? 0 : 1);
    // With the list at its height and only the agent panel below it, the
    // empty rest of the page stays at the bottom.
    subjectPageLayout_->setStretch(subjectPageLayout_->count() - 1, agency ? 1 : 0);
    // Qt settles nested layouts through posted events; settle them now, inner
    // first, so the window's minimum counts the panels just shown or hidden.
    subjectPageLayout_->activate();
    subjectPage_->parentWidget()->layout()->activate();
    keepMinimumSize(*this);
}

void frmMain::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMain::Form_Resize()
{
    if (isMinimized())
        return;
    ArrangeControls(); // ends by keeping the minimum size
}

} // namespace velmora
