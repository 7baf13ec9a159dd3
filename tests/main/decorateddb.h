#pragma once
// A real database connection seen through a decorator, for tests of what the
// window does with a server's extras: it can say that it lives on a server,
// and it delivers change notices through a socket pair the test writes to
// (as a server connection's socket becomes readable when another workstation
// commits).

#include "db/engine.h"
#include "db/module1.h"

#include <QtTest>

#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

class DecoratedDb : public Database {
public:
    explicit DecoratedDb(std::unique_ptr<Database> inner, Storage kind = Storage::File)
        : inner_(std::move(inner)), kind_(kind)
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0)
            qFatal("socketpair failed");
    }
    ~DecoratedDb() override
    {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }

    // Word that another connection committed a write.
    void Notify() { QCOMPARE(::write(fds_[1], "n", 1), ssize_t(1)); }
    int taken = 0; // how often TakeChangeNotices found word

    int ChangeNoticeSocket() const override { return fds_[0]; }
    bool TakeChangeNotices() override
    {
        char buffer[64];
        bool any = false;
        while (::recv(fds_[0], buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            any = true;
        taken += any ? 1 : 0;
        return any;
    }
    Storage Kind() const override { return kind_; }

    std::unique_ptr<Recordset> OpenRecordset(const QString &sql, const Params &params, int options) override
    {
        return inner_->OpenRecordset(sql, params, options);
    }
    long long Execute(const QString &sql, const Params &params) override { return inner_->Execute(sql, params); }
    QStringList TableDefs() override { return inner_->TableDefs(); }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    QString Name() const override { return inner_->Name(); }
    QString Password() const override { return inner_->Password(); }
    bool ReturnsRows(const QString &sql, const Params &params) override { return inner_->ReturnsRows(sql, params); }
    void BeginTrans() override { inner_->BeginTrans(); }
    void CommitTrans() override { inner_->CommitTrans(); }
    void Rollback() override { inner_->Rollback(); }
    void ExportCopy(const QString &destPath) override { inner_->ExportCopy(destPath); }
    QStringList IntegrityCheck() override { return inner_->IntegrityCheck(); }
    void ChangePassword(const QString &newPassword) override { inner_->ChangePassword(newPassword); }
    qint64 LastKey(const QString &table) override { return inner_->LastKey(table); }
    void ReserveKeys(const QString &table, qint64 lastKey) override { inner_->ReserveKeys(table, lastKey); }

private:
    std::unique_ptr<Database> inner_;
    Storage kind_;
    int fds_[2] = {-1, -1};
};

// Puts a decorator around the program's open connection; returns it.
inline DecoratedDb *DecorateConnection(Storage kind = Storage::File)
{
    auto decorated = std::make_unique<DecoratedDb>(std::move(Module1::gDB), kind);
    DecoratedDb *raw = decorated.get();
    Module1::gDB = std::move(decorated);
    return raw;
}

} // namespace velmora::test
