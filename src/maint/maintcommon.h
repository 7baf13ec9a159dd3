#pragma once
// Pieces the editing commands share: messages, subject keys, list search,
// the transaction wrapper and the value-table writes.

#include "db/engine.h"
#include "db/listcontrol.h"
#include "input/inputseam.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace velmora {

class EditView;

namespace maint {

extern const QString kNoProduct;       // tabs 2.. without a current product
extern const QString kNoProductName;   // English names without a current product
extern const QString kAlreadyThere;    // the new text is already in the list
extern const QString kProductLost;     // common name: the product row is missing
extern const QString kProductNotFound; // manufacturer: the product row is missing

// Message with one OK button and the information icon.
void Inform(const QString &text);

// Chinese names selected (optLanguage(0)).
bool Chinese(const EditView &f);

// What the input dialog asks for on a tab (1..4, and 5, 6 when adding).
Subject SubjectOfTab(int tab, bool chinese);

// Index of the first entry whose item data is id, -1 when none.
int FindData(const IListControl &list, qint32 id);

// Appends text (with its id) to the list and selects it, which runs the list's click handling.
void AppendAndSelect(IListControl &list, const QString &text, qint32 id);

// Replaces the text of the first entry equal to oldText; nothing when none.
void ReplaceFirst(IListControl &list, const QString &oldText, const QString &newText);

// Runs writes in one transaction on the open database. A failure rolls all of
// them back and is shown as every handler's failure is (ShowError); returns
// whether the writes were committed.
bool InTransaction(const std::function<void(Database &)> &writes);

// The id of the value of a subject tab (common name, kind, manufacturer,
// agent): id itself when the dialog matched a stored value, else the id of a
// new value row (a new kind in the chosen language).
qint32 StoreValue(Database &db, int tab, const QString &text, qint32 id, bool chinese);

// Points the current product's CommName_ID or Manu_ID at id; false when the
// product row is missing.
bool SetProductLink(Database &db, const QString &column, qint32 proId, qint32 id);

// Points the current product's common name (tab 2) or manufacturer (tab 4) at id.
void SetLink(int tab, qint32 id);

using FieldValues = QList<QPair<QString, QVariant>>;

// Adds a row through an updatable recordset on sql, with the given columns
// set; returns the AutoNumber of keyColumn (0 without one), which the engine
// assigns when the row is begun.
qint32 AddRow(Database &db, const QString &sql, const Params &params, const FieldValues &values,
              const QString &keyColumn = QString());

// Sets the given columns of the first row of sql (an updatable recordset);
// false, with nothing written, when the statement finds no row.
bool EditFirstRow(Database &db, const QString &sql, const Params &params, const FieldValues &values);

} // namespace maint
} // namespace velmora
