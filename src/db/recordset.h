#pragma once
// The engine's Recordset: streams the rows of one prepared SELECT. On a plain
// single-table SELECT it also writes rows back, tracking the current row by the
// table's rowid (selected as a hidden last column).

#include "bufferedrecordset.h"
#include "dialect.h"
#include "sqlcipher_backend.h"

#include <vector>

namespace velmora::backend {

class SqlRecordset final : public BufferedRecordset, public StatementOwner {
public:
    SqlRecordset(std::shared_ptr<Connection> conn, const Translation &translation, const Params &params,
                 bool readOnly);
    ~SqlRecordset() override;

    void MoveNext() override;
    void AddNew() override;
    void Edit() override;
    void Update() override;
    void Close() override;

    void connectionClosing() override;

private:
    void ensureUsable() const override;
    bool atEnd() const override { return eof_; }
    QVariant rowValue(int index) const override;
    void loadTableInfo();
    qint64 newAutoNumber();

    std::shared_ptr<Connection> conn_;
    std::unique_ptr<Statement> stmt_;
    bool closed_ = false;
    bool eof_ = true;
    qint64 rowid_ = 0;

    // What the writes need to know about the table, read on first use.
    bool tableInfoLoaded_ = false;
    QStringList columns_; // table column behind each field, empty for computed fields
    int keyField_ = -1;   // field holding the integer key, -1 when not selected or none
    bool autoIncrement_ = false;
};

} // namespace velmora::backend
