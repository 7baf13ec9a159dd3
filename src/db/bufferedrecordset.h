#pragma once
// What both backends' recordsets share: the fields of the current row by
// position and name, and the edit buffer between AddNew/Edit and Update
// (after an Update of an edited row, the row reads from the buffer).

#include "engine.h"

#include <vector>

namespace velmora {

// A name in double quotes, its own quotes doubled.
QString QuotedName(const QString &name);

class BufferedRecordset : public Recordset {
public:
    bool Eof() const override;
    int FieldCount() const override;
    QString FieldName(int index) const override;
    int FieldIndex(const QString &name) const override;
    QVariant Value(int index) const override;
    void SetValue(int index, const QVariant &value) override;

protected:
    enum class Mode { Browse, Adding, Editing };

    // Throws DbError(Closed) when the recordset or its connection is closed.
    virtual void ensureUsable() const = 0;
    virtual bool atEnd() const = 0;
    // A field of the current row as read (not at the end).
    virtual QVariant rowValue(int index) const = 0;

    void checkIndex(int index) const;
    void ensureUpdatable() const;
    // MoveNext's part before the step: throws at the end, leaves any edit.
    void leaveRow();
    // Edit's part: true when the buffer was filled from the row just now (the
    // caller then notes the row's id), false when it already holds the row.
    bool startEdit();
    void startAdd();
    // Update's part: the changed fields as quoted columns of the table (given
    // per field, empty for a computed one) and their values. Throws when there
    // was no AddNew or Edit, or a computed field was changed.
    void changedColumns(const QStringList &tableColumns, QStringList *columns, Params *values) const;

    int fieldCount_ = 0;
    QStringList names_;
    bool updatable_ = false;
    QString table_;
    Mode mode_ = Mode::Browse;
    bool overlay_ = false; // the current row reads from buffer_: it was saved by Edit/Update
    std::vector<QVariant> buffer_;
    std::vector<bool> dirty_;
};

} // namespace velmora
