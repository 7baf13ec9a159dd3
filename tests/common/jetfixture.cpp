/*
 * Helpers that let the tests compare a converted catalogue against its fixture. ReadExpectedRows
 * parses a fixture's rows file into sorted rows per table and last ids per table. StoredRows
 * renders a table of an open Database in the same escaped, tab-joined, sorted form, so the two
 * lists can be compared directly. FileSizeLimit lowers the process's file size limit for its
 * lifetime to make writes fail.
 */
#include "jetfixture.h"

#include <QFile>

#include <csignal>

namespace velmora::test {

// VELMORA_FIXTURE_DIR must be a string literal macro, since it is pasted beside "/" at compile
// time.
QString JetFixture(const QString &name) { return QStringLiteral(VELMORA_FIXTURE_DIR "/") + name; }

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

ExpectedCatalogue ReadExpectedRows(const QString &name)
{
    ExpectedCatalogue expected;
    QFile file(JetFixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return expected;
    // Each line is a table name, a tab and one row's text, except lines whose first field is
    // "next", which carry a table and a number; "next\tDosageStyle\t12" sets
    // lastIds["DosageStyle"] to 12.
    for (const QByteArray &bytes : file.readAll().split('\n')) {
        if (bytes.isEmpty())
            continue;
        const QString line = QString::fromUtf8(bytes);
        // On a line without a tab, indexOf gives -1, so left(-1) takes the whole line as the table
        // and mid(0) takes it as the row too.
        const int tab = int(line.indexOf(QLatin1Char('\t')));
        const QString table = line.left(tab);
        if (table == QLatin1String("next")) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            expected.lastIds[parts.value(1)] = parts.value(2).toLongLong();
        } else {
            expected.rows[table] << line.mid(tab + 1);
        }
    }
    // Sorting makes the order of lines in the file irrelevant, matching StoredRows, which also
    // sorts.
    for (QStringList &rows : expected.rows)
        rows.sort();
    return expected;
}

QStringList StoredRows(Database &db, const QString &table)
{
    QStringList rows;
    std::unique_ptr<Recordset> rs = db.OpenRecordset(QStringLiteral("SELECT * FROM %1").arg(table), {}, dbReadOnly);
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            // The names' pinyin keys are not in the old file.
            if (QStringList{QStringLiteral("NameKey"), QStringLiteral("NameCode"), QStringLiteral("CodeFixed")}.contains(
                    rs->FieldName(i)))
                continue;
            const QVariant v = rs->Value(i);
            if (v.isNull()) {
                cells << QStringLiteral("\\N");
                continue;
            }
            QString text = v.toString();
            // Backslashes are doubled first so that the backslashes added by the later
            // replacements are not doubled again.
            text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
            text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
            text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
            text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
            cells << text;
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    rows.sort();
    return rows;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved_);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process; the old handler is kept for the destructor.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Restores both the limit and the signal handler saved by the constructor.
FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
}

} // namespace velmora::test
