#include "jetreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <vector>

namespace velmora {

namespace {

// Longest text value read whole. libmdb cuts text silently at its bind size
// (16 KB unless raised); a value that fills the buffer is refused, not cut.
constexpr size_t kBindSize = size_t(8) << 20;
// Row offsets in a data page carry flags in their top bits.
constexpr int kRowOffsetMask = 0x1FFF;
constexpr int kDeletedRowFlag = 0x4000;

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void fail(ErrorKind kind, const QString &text) { throw DbError(kind, text); }

JetColumn::Type typeOf(int colType)
{
    switch (colType) {
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return JetColumn::Integer;
    case MDB_BOOL:
        return JetColumn::Boolean;
    case MDB_TEXT:
    case MDB_MEMO:
        return JetColumn::Text;
    default:
        return JetColumn::Other;
    }
}

// Checks the file before libmdb reads it: libmdb takes a missing page for an
// empty one, so a file cut short must be caught here.
void checkFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        fail(ErrorKind::FileMissing, QStringLiteral("找不到旧数据库文件:%1").arg(shown(path)));
    if (!info.isFile())
        fail(ErrorKind::NotADatabase, QStringLiteral("该位置不是普通文件,不是旧版 Access (Jet) 数据库:%1").arg(shown(path)));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(ErrorKind::Io, QStringLiteral("无法读取旧数据库文件 %1:%2").arg(shown(path), file.errorString()));
    const QByteArray header = file.read(0x20);
    const qint64 size = file.size();
    const QByteArray mark = header.mid(4, 15);
    if (mark != "Standard Jet DB" && mark != "Standard ACE DB")
        fail(ErrorKind::NotADatabase, QStringLiteral("该文件不是旧版 Access (Jet) 数据库:%1").arg(shown(path)));
    // Byte 0x14 is the version: 0 for Jet 3 (2 KB pages), later ones have 4 KB pages.
    const qint64 pageSize = header.at(0x14) == 0 ? 2048 : 4096;
    if (size < 2 * pageSize || size % pageSize != 0)
        fail(ErrorKind::Damaged, QStringLiteral("旧数据库文件已损坏或被截断(文件大小不是完整的页):%1").arg(shown(path)));
}

QString damaged(const QString &path, const QString &what)
{
    return QStringLiteral("旧数据库文件已损坏,%1:%2").arg(what, shown(path));
}

} // namespace

struct JetReader::Impl {
    QString path;
    MdbHandle *mdb = nullptr;
    QList<MdbCatalogEntry *> tables;

    ~Impl()
    {
        if (mdb)
            mdb_close(mdb);
    }

    MdbCatalogEntry *entry(const QString &table) const
    {
        for (MdbCatalogEntry *e : tables)
            if (QString::fromUtf8(e->object_name).compare(table, Qt::CaseInsensitive) == 0)
                return e;
        return nullptr;
    }

    MdbTableDef *readTable(const QString &table) const
    {
        MdbCatalogEntry *e = entry(table);
        if (!e)
            fail(ErrorKind::NotADatabase, QStringLiteral("旧数据库中没有表 %1:%2").arg(table, shown(path)));
        MdbTableDef *def = mdb_read_table(e);
        if (!def)
            fail(ErrorKind::Damaged, damaged(path, QStringLiteral("表 %1 的定义无法读取").arg(table)));
        if (!mdb_read_columns(def)) {
            mdb_free_tabledef(def);
            fail(ErrorKind::Damaged, damaged(path, QStringLiteral("表 %1 的列无法读取").arg(table)));
        }
        return def;
    }
};

// Frees a table definition however the reading ends.
struct TableDefHolder {
    MdbTableDef *def;
    ~TableDefHolder() { mdb_free_tabledef(def); }
};

JetReader::JetReader(const QString &path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    checkFile(path);
    d_->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!d_->mdb)
        fail(ErrorKind::Damaged, damaged(path, QStringLiteral("文件头无法读取")));
    mdb_set_bind_size(d_->mdb, kBindSize);
    mdb_set_boolean_fmt_numbers(d_->mdb);
    if (!mdb_read_catalog(d_->mdb, MDB_TABLE))
        fail(ErrorKind::Damaged, damaged(path, QStringLiteral("目录无法读取")));
    for (guint i = 0; i < d_->mdb->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(d_->mdb->catalog, i));
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e))
            d_->tables << e;
    }
}

JetReader::~JetReader() = default;

bool JetReader::HasTable(const QString &table) const { return d_->entry(table) != nullptr; }

QList<JetColumn> JetReader::Columns(const QString &table)
{
    TableDefHolder def{d_->readTable(table)};
    QList<JetColumn> columns;
    for (guint i = 0; i < def.def->num_cols; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(def.def->columns, i));
        columns.append({QString::fromUtf8(col->name), typeOf(col->col_type), col->is_long_auto != 0});
    }
    return columns;
}

qint64 JetReader::ReadRows(const QString &table, const QStringList &columns, const RowFn &onRow)
{
    TableDefHolder holder{d_->readTable(table)};
    MdbTableDef *def = holder.def;
    MdbHandle *mdb = d_->mdb;

    struct Bound {
        int index; // position in the table definition, as libmdb counts
        MdbColumn *col;
        std::unique_ptr<char[]> buffer;
        int length = 0;
    };
    std::vector<Bound> bound;
    for (const QString &name : columns) {
        MdbColumn *col = nullptr;
        int index = 0;
        for (guint i = 0; i < def->num_cols && !col; ++i) {
            auto *c = static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i));
            if (QString::fromUtf8(c->name).compare(name, Qt::CaseInsensitive) == 0) {
                col = c;
                index = int(i);
            }
        }
        if (!col)
            fail(ErrorKind::NotADatabase,
                 QStringLiteral("旧数据库的表 %1 中没有列 %2:%3").arg(table, name, shown(d_->path)));
        if (typeOf(col->col_type) == JetColumn::Other)
            fail(ErrorKind::NotADatabase,
                 QStringLiteral("旧数据库的表 %1 的列 %2 不是数字、是/否或文本类型:%3").arg(table, name, shown(d_->path)));
        // Not zeroed: the pages are touched only as far as a value fills them.
        bound.push_back({index, col, std::unique_ptr<char[]>(new char[kBindSize]), 0});
    }
    for (Bound &b : bound)
        mdb_bind_column(def, b.index + 1, b.buffer.get(), &b.length);

    std::vector<MdbField> fields(def->num_cols);
    qint64 rows = 0;
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
        // The bound text of a Null and of an empty string are alike; the row's
        // Null mask tells them apart. The row just read is still in the page buffer.
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(mdb, int(def->cur_row) - 1, &start, &size) != 0 || (start & kDeletedRowFlag))
            fail(ErrorKind::Damaged, damaged(d_->path, QStringLiteral("表 %1 的第 %2 行无法读取").arg(table).arg(rows + 1)));
        if (mdb_crack_row(def, start & kRowOffsetMask, size, fields.data()) < 0)
            fail(ErrorKind::Damaged, damaged(d_->path, QStringLiteral("表 %1 的第 %2 行无法读取").arg(table).arg(rows + 1)));

        QVariantList values;
        values.reserve(int(bound.size()));
        for (const Bound &b : bound) {
            bool isNull = false;
            for (const MdbField &f : fields)
                if (f.colnum == b.index)
                    isNull = f.is_null;
            const QByteArray text(b.buffer.get(), b.length);
            switch (typeOf(b.col->col_type)) {
            case JetColumn::Boolean: // a Yes/No column is never Null; its value is its Null bit
                values << QVariant(text == "1");
                break;
            case JetColumn::Integer: {
                bool ok = false;
                const qlonglong n = text.toLongLong(&ok);
                if (isNull)
                    values << QVariant();
                else if (ok)
                    values << QVariant(n);
                else
                    fail(ErrorKind::Damaged, damaged(d_->path, QStringLiteral("表 %1 的列 %2 中有无法识别的数字").arg(table, QString::fromUtf8(b.col->name))));
                break;
            }
            default:
                if (size_t(b.length) + 1 >= kBindSize)
                    fail(ErrorKind::Other,
                         QStringLiteral("旧数据库表 %1 的列 %2 中有一段文本超过 %3 MB,无法完整读取:%4")
                             .arg(table, QString::fromUtf8(b.col->name))
                             .arg(kBindSize >> 20)
                             .arg(shown(d_->path)));
                values << (isNull ? QVariant() : QVariant(QString::fromUtf8(text)));
            }
        }
        onRow(values);
        ++rows;
    }
    // A page that cannot be read ends the scan early; the table definition knows the count.
    if (rows != qint64(def->num_rows))
        fail(ErrorKind::Damaged, damaged(d_->path, QStringLiteral("表 %1 只读出 %2 行,应有 %3 行")
                                                       .arg(table)
                                                       .arg(rows)
                                                       .arg(def->num_rows)));
    return rows;
}

qint64 JetReader::AutoNumberCounter(const QString &table)
{
    MdbCatalogEntry *e = d_->entry(table);
    if (!e)
        fail(ErrorKind::NotADatabase, QStringLiteral("旧数据库中没有表 %1:%2").arg(table, shown(d_->path)));
    MdbHandle *mdb = d_->mdb;
    if (mdb_read_pg(mdb, e->table_pg) != mdb->fmt->pg_size)
        fail(ErrorKind::Damaged, damaged(d_->path, QStringLiteral("表 %1 的定义无法读取").arg(table)));
    // The table definition keeps the counter right after the row count.
    return qint64(quint32(mdb_get_int32(mdb->pg_buf, mdb->fmt->tab_num_rows_offset + 4)));
}

} // namespace velmora
