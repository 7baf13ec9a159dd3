#pragma once
// The server backend's Recordset: the rows of one SELECT, read whole from the
// server. On a plain single-table SELECT it also writes rows back, tracking the
// current row by its ctid (selected as a hidden last column, and read back
// after every write of the row).

#include "dialect.h"
#include "pg_connection.h"

#include <vector>

namespace velmora::pg {

class PgRecordset final : public Recordset {
public:
    // With updatable, the translation's sqlWithRowid was run and result ends in the ctid.
    PgRecordset(std::shared_ptr<Connection> conn, const Translation &translation, Result result, bool updatable);

    bool Eof() const override;
    void MoveNext() override;
    int FieldCount() const override;
    QString FieldName(int index) const override;
    int FieldIndex(const QString &name) const override;
    QVariant Value(int index) const override;
    void SetValue(int index, const QVariant &value) override;
    void AddNew() override;
    void Edit() override;
    void Update() override;
    void Close() override;

private:
    enum class Mode { Browse, Adding, Editing };

    void ensureUsable() const;
    void checkIndex(int index) const;
    void ensureUpdatable() const;
    bool eof() const { return row_ >= rows_; }
    bool hasCurrentRow() const { return overlay_ || !eof(); }
    void loadTableInfo();

    std::shared_ptr<Connection> conn_;
    Result result_;
    bool closed_ = false;
    int row_ = 0;
    int rows_ = 0;
    int fieldCount_ = 0;
    bool updatable_ = false;
    QString table_;
    QStringList names_;

    Mode mode_ = Mode::Browse;
    bool overlay_ = false; // the current row reads from buffer_: it was saved by Edit/Update
    std::vector<QVariant> buffer_;
    std::vector<bool> dirty_;
    QString ctid_;

    bool tableInfoLoaded_ = false;
    QStringList columns_; // table column (server's name) behind each field, empty for computed ones
    int keyField_ = -1;
    QString sequence_;
};

} // namespace velmora::pg
