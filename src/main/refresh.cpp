// Other workstations' changes: the window reads again what it shows when the
// connection reports another connection's commit, and when a command finds
// that the record it was to change was changed or deleted elsewhere.

#include "main/frmmain.h"

#include "db/errorbox.h"
#include "db/module1.h"
#include "db/statements.h"

#include <QApplication>
#include <QComboBox>
#include <QSocketNotifier>
#include <QTimer>

namespace velmora {

using namespace Module1;

namespace {
// Notices come in bursts (one per statement of another workstation's
// command); the window reads again once the burst is over, and at the latest
// this long after the first notice of a busy stretch.
constexpr int kNoticeSettleMs = 300;
constexpr int kNoticeMaxWaitMs = 1500;
} // namespace

void frmMain::WatchChangeNotices()
{
    Database *db = gDB && gDB->IsOpen() ? gDB.get() : nullptr;
    const int socket = db ? db->ChangeNoticeSocket() : -1;
    if (notices_ && db == noticeDb_ && socket == noticeSocket_)
        return;
    StopWatchingChangeNotices();
    if (socket < 0)
        return;
    noticeDb_ = db;
    noticeSocket_ = socket;
    notices_ = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
    connect(notices_, &QSocketNotifier::activated, this, [this] { ChangeNoticeArrived(); });
    if (!noticeTimer_) {
        noticeTimer_ = new QTimer(this);
        noticeTimer_->setSingleShot(true);
        noticeTimer_->setInterval(kNoticeSettleMs);
        connect(noticeTimer_, &QTimer::timeout, this, [this] { ChangeNoticesSettled(); });
    }
}

void frmMain::StopWatchingChangeNotices()
{
    // Possibly called from the notifier's own signal: it goes later, silent now.
    if (notices_) {
        notices_->setEnabled(false);
        notices_->disconnect(this);
        notices_->deleteLater();
    }
    notices_ = nullptr;
    noticeDb_ = nullptr;
    noticeSocket_ = -1;
}

void frmMain::ChangeNoticeArrived()
{
    // A connection that reconnected has a new socket: watch that one.
    if (!gDB || gDB.get() != noticeDb_ || gDB->ChangeNoticeSocket() != noticeSocket_) {
        WatchChangeNotices();
        return;
    }
    bool changed = false;
    try {
        changed = gDB->TakeChangeNotices();
    } catch (const std::exception &) {
        // The connection broke: stop listening rather than wake on a dead
        // socket; the next action reports the cause (and may reconnect).
        StopWatchingChangeNotices();
        return;
    }
    if (!changed)
        return;
    if (!noticeTimer_->isActive())
        noticePending_.start();
    if (!noticeTimer_->isActive() || noticePending_.elapsed() < kNoticeMaxWaitMs - kNoticeSettleMs)
        noticeTimer_->start(); // (re)started: one refresh after the burst
}

void frmMain::ChangeNoticesSettled()
{
    // A command (or any dialog) in progress works on what it has read; the
    // window reads again after it.
    if (commandDepth_ > 0 || QApplication::activeModalWidget()) {
        noticeTimer_->start();
        return;
    }
    ReloadFromDatabase(true);
}

void frmMain::ReloadFromDatabase(bool keepEdits)
{
    // The current product as stored now: its links may have been changed,
    // or its row deleted, elsewhere.
    if (glProID != 0) {
        bool found = false;
        qint32 commNameId = 0;
        qint32 manuId = 0;
        const bool read = Guarded(QStringLiteral("无法读取当前商品的信息:"), [&] {
            auto rs = Db().OpenRecordset(schema::kProductById, {glProID}, dbReadOnly);
            found = !rs->Eof();
            if (found) {
                commNameId = rs->Fields(schema::kCommNameID).Value().toInt();
                manuId = rs->Fields(schema::kManuID).Value().toInt();
            }
            rs->Close();
        });
        if (!read)
            return; // said why; the window keeps what it shows
        if (found)
            SetProduct(glProID, commNameId, manuId);
        else
            ClearProduct();
    }
    keepEdits_ = keepEdits;
    RefillSubjectList();
    RedrawDisplay();
    keepEdits_ = false;
}

} // namespace velmora
