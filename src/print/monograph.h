#pragma once
// A product's monograph as printed: everything the display column shows of one
// product, read in one go, with the sections of one dosage form or of all.

#include "db/engine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

struct MonographAgent {
    QString name;
    QStringList contacts; // one per schema::kAgentContactColumns; a Null column is empty
};

struct MonographForm {
    QString name;         // 剂型
    QStringList sections; // one per kSectionCaptions, as stored; a Null section is empty
};

struct Monograph {
    qint32 proId = 0;
    QString tradeName;
    QString commonName;   // empty when the product has none
    QString manufacturer; // empty when the product has none
    QStringList englishNames;
    QStringList kindsChinese; // as stored, like the display's list
    QStringList kindsEnglish;
    QList<MonographAgent> agents; // as stored
    QList<MonographForm> forms;   // in pinyin order
};

// Reads product proId with the sections of its form named form, or of every
// form when form is empty. Nothing when there is no such product; a form the
// product lacks throws a DbError (kind Other) saying so. Reading failures throw DbError.
std::optional<Monograph> ReadMonograph(Database &db, qint32 proId, const QString &form = QString());

// The product a user names: a Pro_ID, else an exact trade name. 0 when there
// is none; a name several products share throws a DbError (kind Other) naming their ids.
qint32 FindProduct(Database &db, const QString &idOrName);

} // namespace velmora
