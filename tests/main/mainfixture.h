#pragma once
// The main window on the sample database, loaded as the program loads it.

#include "db/module1.h"
#include "db/schema.h"
#include "main/frmmain.h"
#include "msgboxrecorder.h"
#include "tempdb.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <memory>

namespace velmora::test {

struct MainFixture {
    explicit MainFixture(bool withSampleData = true) : db(withSampleData)
    {
        db.install();
        w = std::make_unique<frmMain>();
        w->Form_Load();
    }

    // A second connection to the same catalogue: another workstation. Every
    // test that needs one opens it here, so one place says where it comes from.
    std::unique_ptr<Database> otherWorkstation() const { return db.open(); }

    TempDb db;
    MsgBoxRecorder msgs;
    std::unique_ptr<frmMain> w; // destroyed first: before the database goes
};

inline QStringList Entries(const IListControl &list)
{
    QStringList out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.List(i);
    return out;
}

inline QList<qint32> ItemDatas(const IListControl &list)
{
    QList<qint32> out;
    for (int i = 0; i < list.ListCount(); ++i)
        out << list.ItemData(i);
    return out;
}

// Makes product id current through the trade-name list, as a user's pick does.
inline void PickProduct(frmMain &w, qint32 id)
{
    if (w.SubjectTab() != kTabVelName)
        w.SelectSubjectTab(kTabVelName);
    for (int i = 0; i < w.cboSubject->ListCount(); ++i)
        if (w.cboSubject->ItemData(i) == id)
            w.cboSubject->SetListIndex(i);
}

} // namespace velmora::test
