#pragma once
// The server backend's Recordset: the rows of one SELECT, read whole from the
// server. On a plain single-table SELECT it also writes rows back, tracking the
// current row by its ctid (selected as a hidden last column, and read back
// after every write of the row).

#include "bufferedrecordset.h"
#include "dialect.h"
#include "pg_connection.h"

#include <vector>

namespace velmora::pg {

class PgRecordset final : public BufferedRecordset {
public:
    // With updatable, the translation's sqlWithRowid was run and result ends in the ctid.
    PgRecordset(std::shared_ptr<Connection> conn, const Translation &translation, Result result, bool updatable);

    void MoveNext() override;
    void AddNew() override;
    void Edit() override;
    void Update() override;
    void Close() override;

private:
    void ensureUsable() const override;
    bool atEnd() const override { return row_ >= rows_; }
    QVariant rowValue(int index) const override;
    void loadTableInfo();

    std::shared_ptr<Connection> conn_;
    Result result_;
    bool closed_ = false;
    int row_ = 0;
    int rows_ = 0;
    QString ctid_;

    bool tableInfoLoaded_ = false;
    QStringList columns_; // table column (server's name) behind each field, empty for computed ones
    int keyField_ = -1;
    QString sequence_;
};

} // namespace velmora::pg
