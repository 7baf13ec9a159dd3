#pragma once
// The engine's Recordset: streams the rows of one prepared SELECT. On a plain
// single-table SELECT it also writes rows back, tracking the current row by the
// table's rowid (selected as a hidden last column).

#include "dialect.h"
#include "sqlcipher_backend.h"

#include <vector>

namespace velmora::backend {

class SqlRecordset final : public Recordset, public StatementOwner {
public:
    SqlRecordset(std::shared_ptr<Connection> conn, const Translation &translation, const Params &params,
                 bool readOnly);
    ~SqlRecordset() override;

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

    void connectionClosing() override;

private:
    enum class Mode { Browse, Adding, Editing };

    void ensureUsable() const;
    void checkIndex(int index) const;
    void ensureUpdatable() const;
    bool hasCurrentRow() const { return overlay_ || !eof_; }
    void loadTableInfo();
    qint64 newAutoNumber();

    std::shared_ptr<Connection> conn_;
    std::unique_ptr<Statement> stmt_;
    bool closed_ = false;
    bool eof_ = true;
    int fieldCount_ = 0;
    bool updatable_ = false;
    QString table_;
    QStringList names_;

    Mode mode_ = Mode::Browse;
    bool overlay_ = false; // the current row reads from buffer_: it was saved by Edit/Update
    std::vector<QVariant> buffer_;
    std::vector<bool> dirty_;
    qint64 rowid_ = 0;

    // What the writes need to know about the table, read on first use.
    bool tableInfoLoaded_ = false;
    QStringList columns_; // table column behind each field, empty for computed fields
    int keyField_ = -1;   // field holding the integer key, -1 when not selected or none
    bool autoIncrement_ = false;
};

} // namespace velmora::backend
