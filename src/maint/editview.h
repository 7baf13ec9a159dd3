#pragma once
// What the editing commands see of the main window: the selected tab and
// language, the lists they change, the boxes they set, and the refreshes they
// ask for. The window implements it; the commands never reach its controls.

#include "db/listcontrol.h"

#include <QString>
#include <QStringList>

namespace velmora {

// Tabs of tbsSubject, numbered as SubjectTab() returns them.
enum SubjectTabIndex : int {
    kTabVelName = 1,
    kTabCommName = 2,
    kTabMIMS = 3,
    kTabManufacturer = 4,
    kTabAgency = 5,
    kTabResult = 6,
};

class EditView {
public:
    // The display column's text boxes a command may set directly.
    enum class Box { ProductName, CommonName, Manufacturer };

    virtual int SubjectTab() const = 0;              // 1..6
    virtual bool ChineseNames() const = 0;           // optLanguage(0) selected
    virtual bool ChineseCategoriesShown() const = 0; // optMIMS(0) selected

    virtual IListControl &SubjectList() = 0; // cboSubject: the tab's values, or the section captions on tab 6
    virtual IListControl &FormList() = 0;    // cboVelType: the product's dosage forms (tab 6)
    virtual IListControl &ENameList() = 0;   // lstEName
    virtual IListControl &MimsList() = 0;    // lstMIMS

    virtual void SetBox(Box box, const QString &text) = 0;
    // The five agent contact boxes txtAgecy(0..4), and emptying them.
    virtual QStringList AgentContacts() const = 0;
    virtual void ClearAgentContacts() = 0;
    // The section text being edited (txtComment), and emptying it.
    virtual QString SectionText() const = 0;
    virtual void ClearSectionText() = 0;

    // The agent contact fields and the section text as last read from the
    // database into the editing panel: the values the user saw before editing.
    virtual QStringList LoadedAgentContacts() const = 0;
    virtual QString LoadedSectionText() const = 0;
    // The editing panel's record now stores these values (the five contacts,
    // or the section text), just written from the panel: they are what the
    // user saw from now on, and the panel holds no unsaved changes.
    virtual void PanelSaved(const QStringList &stored) = 0;
    // Shows what is stored now, after another workstation's change: the
    // current product as stored (none when its row is gone), the tab's list
    // with its selected entry kept where it still exists, the display column
    // and the editing panel.
    virtual void ShowStored() = 0;

    virtual void LoadProductInfo() = 0;    // the display column, for the current product
    virtual void RefreshSubjectList() = 0; // the selected tab's list, as selecting the tab fills it
    virtual void RefreshDetail() = 0;      // the detail page's text for its selected entry

protected:
    ~EditView() = default;
};

} // namespace velmora
