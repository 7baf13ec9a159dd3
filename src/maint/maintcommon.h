#pragma once
// Pieces the editing commands share: messages, subject keys, list search,
// the transaction wrapper and the value-table writes.

#include "db/engine.h"
#include "db/listcontrol.h"
#include "db/msgbox.h"
#include "input/inputseam.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <limits>

namespace velmora {

class EditView;

namespace maint {

// Columns with their values, by column name.
using FieldValues = QList<QPair<QString, QVariant>>;

extern const QString kNoProduct;       // tabs 2.. without a current product
extern const QString kNoProductName;   // English names without a current product
extern const QString kAlreadyThere;    // the new text is already in the list
extern const QString kProductLost;     // common name: the product row is missing
extern const QString kProductNotFound; // manufacturer: the product row is missing
extern const QString kProductGone;     // the current product's row is missing (deleted elsewhere)
extern const QString kChangedByOther;  // the stored value is no longer the one the user saw
extern const QString kENameGone;       // the English name's row is missing (no icon)
extern const QString kKindGone;        // the product's link to the kind is missing
extern const QString kAgentGone;       // the agent company, or the product's link to it, is missing
extern const QString kFormGone;        // the product's dosage form is missing

// Message with one OK button and the information icon.
void Inform(const QString &text);

// Chinese names selected (optLanguage(0)).
bool Chinese(const EditView &f);

// What the input dialog asks for on a tab (1..4, and 5, 6 when adding).
Subject SubjectOfTab(int tab, bool chinese);

// Index of the first entry whose item data is id, -1 when none.
int FindData(const IListControl &list, qint32 id);
// Index of the first entry whose text is text exactly, -1 when none. The
// trade-name list (productNames) stands for every product, and a long one
// holds only some rows: there the selected entry counts when it has the text,
// else the name is looked for in the table instead of in the entries, and a
// product of that name gives kBeyondRowsRead.
constexpr int kBeyondRowsRead = std::numeric_limits<int>::max();
int FindName(const IListControl &list, const QString &text, bool productNames);

// Appends text (with its id) to the list and selects it, which runs the list's click handling.
void AppendAndSelect(IListControl &list, const QString &text, qint32 id);

// Replaces the text of the first entry equal to oldText; nothing when none.
void ReplaceFirst(IListControl &list, const QString &oldText, const QString &newText);

// Runs writes in one transaction on the open database. A failure rolls all of
// them back and is shown as every handler's failure is (ShowError); returns
// whether the writes were committed.
bool InTransaction(const std::function<void(Database &)> &writes);

// What a write that checks the stored values first found. Only Done is
// committed; on anything else nothing is written.
enum class Outcome {
    Done,        // written
    Changed,     // a value is no longer the one the user saw: another workstation changed it
    ProductGone, // the current product's row is missing
    RowGone,     // the row the command works on is missing
    Exists,      // what was to be added is there already
    Failed,      // the database failed; already shown through ShowError
};

// Runs checked writes in one transaction on the open database: committed
// when they return Done, rolled back otherwise. A failure rolls back and is
// shown as every handler's failure is (ShowError), giving Failed.
Outcome CheckedWrite(const std::function<Outcome(Database &)> &writes);

// Opens the first row of sql as an updatable recordset, which a database
// server keeps locked until the transaction ends, and compares its columns
// with the values the user saw: ids as numbers, texts as text (Null reads as
// empty, as the window shows it). RowGone without a row.
Outcome CheckRow(Database &db, const QString &sql, const Params &params, const FieldValues &seen);

// CheckRow, then the columns set as EditFirstRow sets them when it found them unchanged.
Outcome EditIfUnchanged(Database &db, const QString &sql, const Params &params, const FieldValues &seen,
                        const FieldValues &values);

// The current product's common-name (tab 2) or manufacturer (tab 4) link,
// locked, checked against the id the user saw; ProductGone without the
// product's row.
Outcome CheckProductLink(Database &db, int tab, qint32 seen);

// Whether the product's row is there, locked for the rest of the transaction
// on a server (a link added to it then cannot lose its product meanwhile).
bool LockProduct(Database &db, qint32 proId);

// After a checked write: true when it was Done. Otherwise, unless the
// database failed (shown already), says why with one OK button (rowGone with
// rowGoneStyle for RowGone) and has the window show what is stored now.
bool Settle(EditView &f, Outcome outcome, const QString &rowGone = QString(),
            const QString &productGone = kProductGone, int rowGoneStyle = vbOKOnly | vbInformation);

// The id of the value of a subject tab (common name, kind, manufacturer,
// agent): id itself when the dialog matched a stored value, else the id of a
// new value row (a new kind in the chosen language).
qint32 StoreValue(Database &db, int tab, const QString &text, qint32 id, bool chinese);

// Points the current product's CommName_ID or Manu_ID at id; false when the
// product row is missing.
bool SetProductLink(Database &db, const QString &column, qint32 proId, qint32 id);

// Points the current product's common name (tab 2) or manufacturer (tab 4) at id.
void SetLink(int tab, qint32 id);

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
