#pragma once
// The main window: subject tabs with their value lists on the left, the
// current product's display column on the right, the commands at the bottom.
//
// Naming scheme of the public members:
//  - every control is a public pointer named as the control; control arrays
//    are C arrays, so optAction[0] is the control optAction(0) (its Qt object
//    name is "optAction(0)");
//  - list controls are driven through IListControl adapters named
//    <control>List (cboVelTypeList, cboTypeList, cboDetailList, lstENameList,
//    lstMIMSList); cboSubject is a SimpleCombo and so its own adapter.
//    SetListIndex on an adapter runs the control's click handler at once;
//  - tab strips are QTabBars (Qt counts their tabs from 0); SubjectTab() and
//    DetailPage() give the tab numbers 1.. that the handlers work with, and
//    SelectSubjectTab()/SelectDetailPage() select a tab by code and run its
//    click handler exactly once, as a user's click does;
//  - option buttons run their click handler when they become checked, by the
//    user or by setChecked(true).
// The editing commands (src/maint/) see the window only through EditView.

#include "maint/editview.h"
#include "widgets/listcontrols.h"
#include "widgets/simplecombo.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSocketNotifier;
class QTimer;
class QTabBar;
class QVBoxLayout;

namespace velmora {

class Database;
class frmSearch;
struct TabList;
struct SectionHit;

// Pages of tbsDetail, numbered as DetailPage() returns them.
enum DetailPageIndex : int { kPageAgency = 1, kPageOther = 2 };

class frmMain : public QWidget, public EditView {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // ---- controls ----
    QLabel *Picture1;
    QWidget *Picture2;
    QRadioButton *optAction[2];
    QTabBar *tbsSubject;
    QRadioButton *optLanguage[2];
    QWidget *picVelType;
    QLabel *lblInfo[6];
    QComboBox *cboVelType;
    SimpleCombo *cboSubject;
    QWidget *picAgency;
    QLineEdit *txtAgecy[5];
    QPlainTextEdit *txtComment;
    QLabel *lblLabel[6];
    QLineEdit *txtProName;
    QLineEdit *txtCommName;
    QListView *lstEName;
    QListView *lstMIMS;
    QWidget *Picture3;
    QRadioButton *optMIMS[2];
    QComboBox *cboType;
    QLineEdit *txtManufacturer;
    QTabBar *tbsDetail;
    QComboBox *cboDetail;
    QPlainTextEdit *txtDetail;
    QPushButton *cmdAdd;
    QPushButton *cmdDel;
    QPushButton *cmdSave;
    QPushButton *cmdQuery;
    QPushButton *cmdClose;
    QPushButton *cmdClear;
    QPushButton *cmdCompress;
    QPushButton *cmdAbout;
    QPushButton *cmdHelp;
    QPushButton *cmdSearch;
    QAction *mnuNameCode; // 更正拼音码…, in the context menu of cboSubject's list

    // ---- list adapters ----
    std::unique_ptr<ComboList> cboVelTypeList;
    std::unique_ptr<ComboList> cboTypeList;
    std::unique_ptr<ComboList> cboDetailList;
    std::unique_ptr<ListBoxList> lstENameList;
    std::unique_ptr<ListBoxList> lstMIMSList;

    // ---- tab strips and mode ----
    int SubjectTab() const override;   // 1..6
    void SelectSubjectTab(int tab);    // runs tbsSubject_Click once
    int DetailPage() const;            // 1..2
    void SelectDetailPage(int page);   // runs tbsDetail_Click once
    bool MaintenanceMode() const;      // optAction(0) selected

    // ---- start-up, modes, keys, closing ----
    void Form_Load();
    void optAction_Click(int index);
    // Every key pressed in the window, before the focused control sees it
    // (key: a Qt::Key; Ctrl+Tab moves to the next subject tab).
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Form_Unload();
    void cmdClose_Click();

    // ---- subject tabs and value lists ----
    void tbsSubject_Click();
    void cboSubject_Click();
    void cboVelType_Click();
    void optLanguage_Click(int index);
    void optMIMS_Click(int index);

    // ---- product display ----
    void LoadProductInfo() override;
    void tbsDetail_Click();
    void cboDetail_Click();
    void LoadAddition(IListControl &list);

    // ---- query ----
    void cmdQuery_Click();

    // ---- full-text search (Ctrl+F) ----
    // Opens the search window, one for the main window, and brings it forward.
    void cmdSearch_Click();
    // Makes the hit's product current through the 商品名 tab, selects its dosage
    // form and section on the 其它信息 page and marks the query's terms in txtDetail.
    void ShowSearchHit(const SectionHit &hit, const QString &queryText);

    // ---- layout ----
    void ArrangeControls();
    void Form_Resize();
    // Smallest outer size of the window, in pixels for this screen.
    QSize MinimumOuterSize() const;

    // ---- what the editing commands see (EditView) ----
    bool ChineseNames() const override;
    bool ChineseCategoriesShown() const override;
    IListControl &SubjectList() override;
    IListControl &FormList() override;
    IListControl &ENameList() override;
    IListControl &MimsList() override;
    void SetBox(Box box, const QString &text) override;
    QStringList AgentContacts() const override;
    void ClearAgentContacts() override;
    QString SectionText() const override;
    void ClearSectionText() override;
    QStringList LoadedAgentContacts() const override;
    QString LoadedSectionText() const override;
    void PanelSaved(const QStringList &stored) override;
    void ShowStored() override;
    void RefreshSubjectList() override;
    void RefreshDetail() override;

    // ---- other workstations' changes ----
    // Watches the open connection's change notices (when its backend sends
    // them); called again whenever the connection may have been replaced.
    void WatchChangeNotices();
    void StopWatchingChangeNotices();
    // Reads again what the window shows: the current product (none when it is
    // gone), the tab's list keeping its selected entry or the text typed into
    // its edit field, the display column keeping its form, page and entry, and
    // the editing panel. With keepEdits, an editing panel holding unsaved
    // changes of the same record keeps them (and the values they were typed over).
    void ReloadFromDatabase(bool keepEdits);

    // ---- editing commands, about and help ----
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdClear_Click();
    void cmdCompress_Click();
    void cmdAbout_Click();
    void cmdHelp_Click();
    void mnuNameCode_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void createLayout();
    void connectHandlers();
    void ProductLookup();
    void showHit(const SectionHit &hit, const QString &queryText);
    void LoadAgentEditor(qint32 agentId);
    void LoadSectionEditor(const QString &form, const QString &section);
    void EditorLookupFailed(const std::function<void()> &emptyPanel);
    void ClearDisplay();
    void SelectCurrentProduct();
    void SelectCurrentResult();
    void SelectFirst(IListControl &list);
    const TabList *SubjectTabList(bool *saves) const;
    void FillSubjectList(const TabList &list, qint32 around);
    void FirstPick(const TabList &list);
    void RefillSubjectList();
    void RedrawDisplay();
    void ShowAgentContacts(const QStringList &values, const QString &key);
    void ShowSectionText(const QString &text, const QString &key);
    bool KeepsEditor(const QString &key) const;
    void ChangeNoticeArrived();
    void ChangeNoticesSettled();
    // Runs an editing command; change notices wait until it has finished.
    void RunCommand(void (*command)(EditView &));

    QFrame *subjectPage_ = nullptr; // the area below tbsSubject
    QVBoxLayout *subjectPageLayout_ = nullptr;
    QWidget *languageRow_ = nullptr;
    std::array<qint32, 3> shownIds_ = {}; // product, common name, manufacturer the display column shows
    bool selectingTab_ = false;     // a tab is being selected by code
    bool unloaded_ = false;
    QPointer<frmSearch> search_;

    // The editing panel as last read: which record ("agent:<id>" or
    // "section:<product>/<form>/<caption>"), its values as stored (what the
    // user saw before editing) and as the boxes showed them then.
    QString editorKey_;
    QStringList loadedContacts_ = QStringList(5);
    QStringList shownContacts_ = QStringList(5);
    QString loadedSection_;
    QString shownSection_;
    bool keepEdits_ = false; // a refresh is running that keeps unsaved edits

    QSocketNotifier *notices_ = nullptr;
    const Database *noticeDb_ = nullptr; // the connection notices_ watches
    int noticeSocket_ = -1;
    QTimer *noticeTimer_ = nullptr; // a burst of notices refreshes once, shortly after
    QElapsedTimer noticePending_;   // since the first notice not yet acted on
    int commandDepth_ = 0;
};

} // namespace velmora
