/*
 * Reads employee photos from files or stored bytes, loads and inserts employee rows, and records
 * changes to pay-related fields in the change log. insert() and changeLogged() each open a
 * transaction, take the pay fields before and after the write, log the difference, and commit only
 * when every step succeeded. propagate() carries a changed code, name or department into the
 * record tables that copy them, matching some by employee id and the payroll ones by code.
 */
#include "employeestore.h"

#include "core/changelog.h"
#include "core/database.h"
#include "core/dbaccess.h"
#include "core/inputchecks.h"
#include "core/transaction.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSqlQuery>

namespace empstore {

namespace {

QByteArray encode(const QImage &image, const char *format) {
    QImage img = image;
    if (qstrcmp(format, "JPG") == 0 && img.hasAlphaChannel()) {
        // JPEG keeps no transparency: lay the picture on white
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        img = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPG is saved at quality 90 and other formats at the writer's default; a failed save gives
    // empty bytes.
    if (!img.save(&buffer, format, qstrcmp(format, "JPG") == 0 ? 90 : -1))
        return QByteArray();
    return bytes;
}

QString withSuffix(const QString &name, const QString &suffix) {
    const QFileInfo fi(name);
    // Only the last extension is replaced: "a.b.png" gives "a.b.jpg", and a name with no base,
    // such as ".png", gives "photo.jpg".
    const QString base = fi.completeBaseName().isEmpty() ? QStringLiteral("photo") : fi.completeBaseName();
    return base + suffix;
}

// "bmp", "jpeg" or another format name read from the bytes themselves.
QByteArray contentFormat(const QByteArray &data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the bytes, so a JPEG file named .bmp is still treated as JPEG.
    return QImageReader::imageFormat(&buffer).toLower();
}

} // namespace

bool readPhotoFile(const QString &path, Photo *photo, QString *error) {
    const auto fail = [&] {
        if (error)
            *error =
                QStringLiteral("读取文件：%1时发生错误！\r该文件不是标准格式的文件，或者该文件已经被损坏！")
                    .arg(path);
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail();
    const QByteArray bytes = f.readAll();
    QImage image;
    // Decoding comes before the format check, so a file that is not an image fails whatever its
    // name.
    if (!image.loadFromData(bytes) || image.isNull())
        return fail();
    const QByteArray format = contentFormat(bytes);
    Photo p;
    p.image = image;
    const QString name = QFileInfo(path).fileName();
    // BMP and JPEG bytes are kept as read. The name keeps its suffix only when GetPictureType
    // gives the kind paired with it here (1 with BMP, 2 with JPEG); otherwise the suffix is
    // replaced. Other formats are re-encoded as JPEG, so "x.png" is stored as "x.jpg".
    if (format == "bmp") {
        p.data = bytes;
        p.fileName = GetPictureType(name) == 1 ? name : withSuffix(name, QStringLiteral(".bmp"));
    } else if (format == "jpeg" || format == "jpg") {
        p.data = bytes;
        p.fileName = GetPictureType(name) == 2 ? name : withSuffix(name, QStringLiteral(".jpg"));
    } else {
        p.data = encode(image, "JPG");
        p.fileName = withSuffix(name, QStringLiteral(".jpg"));
        if (p.data.isEmpty())
            return fail();
    }
    *photo = p;
    return true;
}

Photo photoFromStored(const QByteArray &data, const QString &storedName) {
    Photo p;
    // Empty or undecodable bytes give a default-constructed Photo.
    if (data.isEmpty())
        return p;
    QImage image;
    if (!image.loadFromData(data) || image.isNull())
        return p;
    p.image = image;
    p.data = data;
    p.fileName = storedName;
    return p;
}

namespace {

bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds) {
    return Db::run(q, sql, binds).ok;
}

} // namespace

bool load(qint64 id, Employee *e) {
    TableRow row(employeeTable());
    // On failure *e is left untouched.
    if (!loadRow(employeeTable(), id, &row))
        return false;
    *e = Employee(row);
    return true;
}

namespace {

// The fields pay depends on, in the order the log lists them.
const QStringList &payFields() {
    // The order matters: readPayFields() reads the columns in this order, caption() and the log
    // entries index values by it, and nameOf() expects F_code and F_name first.
    static const QStringList fields{
        QStringLiteral("F_code"),     QStringLiteral("F_name"),   QStringLiteral("F_dept"),
        QStringLiteral("F_duty"),     QStringLiteral("F_gongZI"), QStringLiteral("F_gongziCode"),
        QStringLiteral("F_useFlag"),  QStringLiteral("F_IDType"), QStringLiteral("F_SFZcode"),
        QStringLiteral("F_CBflag"),   QStringLiteral("F_SIBase"), QStringLiteral("F_FundBase"),
        QStringLiteral("F_FundFlag"), QStringLiteral("F_Tax60k"), QStringLiteral("F_CardExempt")};
    return fields;
}

// The pay fields of employee id as the log shows them; empty when there is no such employee.
// False when the read fails.
bool readPayFields(qint64 id, QStringList *values) {
    values->clear();
    QList<QVariantList> rows;
    if (!Db::readAll(QStringLiteral("select %1 from t_employee where F_ID = ?")
                         .arg(payFields().join(QLatin1Char(','))),
                     {id}, &rows)
             .ok)
        return false;
    // No row gives an empty list with success, which changeLogged() reads as a missing employee.
    if (rows.isEmpty())
        return true;
    const TableDesc &desc = employeeTable();
    for (int i = 0; i < payFields().size(); ++i) {
        // Each raw value is converted by storedValue and then shownValue for its column type, and
        // trimmed, so before and after compare in the same form.
        const ColumnType type = desc.column(desc.indexOf(payFields().at(i))).type;
        *values << shownValue(type, TableDesc::storedValue(type, rows.first().value(i))).trimmed();
    }
    return true;
}

QString caption(int field) {
    const QString c = employeeTable().caption(payFields().at(field));
    // Falls back to the column name when the table gives no caption.
    return c.isEmpty() ? payFields().at(field) : c;
}

// "F_code：E1；…" of the fields that hold a value.
QString wholeEmployee(const QStringList &values) {
    QStringList parts;
    for (int i = 0; i < values.size(); ++i)
        if (!values.at(i).isEmpty())
            parts << caption(i) + QStringLiteral("：") + values.at(i);
    return parts.join(QStringLiteral("；"));
}

QString nameOf(const QStringList &values) {
    // Code and name are joined with a space; a missing one leaves no stray space.
    return (values.value(0) + QLatin1Char(' ') + values.value(1)).trimmed();
}

bool writeLog(ChangeLog *log) {
    DbError error;
    if (log->write(&error))
        return true;
    // The log's error becomes the last database error, so callers find it where the other database
    // failures are reported.
    Db::setLastError(error);
    return false;
}

} // namespace

bool changeLogged(qint64 id, const QString &kind, const std::function<bool()> &change) {
    // Reads, change and log all run in one transaction; any failure returns before commit().
    Transaction t(Database::db());
    if (!t.active()) {
        Db::setLastError(t.error());
        return false;
    }
    QStringList before, after;
    // Short-circuit order: if the before read fails the change never runs, and a failed change
    // skips the after read.
    if (!readPayFields(id, &before) || !change() || !readPayFields(id, &after))
        return false;
    ChangeLog log;
    const QString key = QString::number(id);
    // A row that existed and is gone is logged as one deletion entry with the whole record as the
    // old value. Otherwise each changed field gets one entry, so a change only to F_dept gives one
    // entry for that field.
    if (after.isEmpty() && !before.isEmpty()) {
        log.add({QStringLiteral("删除员工"), employeeTable().table(), key, nameOf(before), QString(),
                 QString(), wholeEmployee(before), QString()});
    } else {
        for (int i = 0; i < after.size() && i < before.size(); ++i)
            if (before.at(i) != after.at(i))
                log.add({kind, employeeTable().table(), key, nameOf(before), QString(), caption(i),
                         before.at(i), after.at(i)});
    }
    // The log is written before commit, so a failed write also leaves the change uncommitted.
    if (!writeLog(&log))
        return false;
    if (!t.commit()) {
        Db::setLastError(t.error());
        return false;
    }
    return true;
}

bool logAdded(qint64 id) {
    QStringList values;
    if (!readPayFields(id, &values))
        return false;
    ChangeLog log;
    // The new employee is logged with the whole record as the new value; insert() calls this
    // inside its own transaction.
    log.add({QStringLiteral("新增员工"), employeeTable().table(), QString::number(id), nameOf(values),
             QString(), QString(), QString(), wholeEmployee(values)});
    return writeLog(&log);
}

qint64 insert(const Employee &e) {
    Transaction t(Database::db());
    if (!t.active()) {
        Db::setLastError(t.error());
        return -1;
    }
    // The row and its log entry commit together; -1 is returned on any failure.
    const QVariant id = insertRow(e);
    if (!id.isValid() || !logAdded(id.toLongLong()))
        return -1;
    if (!t.commit()) {
        Db::setLastError(t.error());
        return -1;
    }
    return id.toLongLong();
}

bool update(const Employee &e, const Employee &asRead) {
    // Only the Updated outcome counts. Any other outcome of updateRowIfUnchanged, given the row as
    // it was read, makes the whole call false with nothing logged.
    return changeLogged(e.id(), QStringLiteral("修改员工档案"),
                        [&] { return updateRowIfUnchanged(e, asRead) == UpdateOutcome::Updated; });
}

namespace {

qint64 keyOf(const QString &sql, const QString &value) {
    const Db::Lookup l = Db::lookup(sql, {value});
    // Three results: -1 when the lookup failed, 0 when nothing matched, and otherwise the found
    // F_ID.
    return l.failed() ? -1 : l.found() ? l.value.toLongLong() : 0;
}

} // namespace

qint64 findByCode(const QString &code) {
    return keyOf(QStringLiteral("select F_ID from t_employee where F_code = ?"), code);
}

qint64 findByName(const QString &name) {
    return keyOf(QStringLiteral("select F_ID from t_employee where F_name = ?"), name);
}

bool propagate(qint64 id, const QString &oldCode, const QString &oldName, const QString &oldDept,
               const QString &code, const QString &name, const QString &dept) {
    QSqlQuery q(Database::db());
    const auto exec = [&](const char *sql, const QVariantList &binds) {
        return run(q, QString::fromLatin1(sql), binds);
    };
    // The payroll tables are matched by code rather than by F_empID, so the code in use there must
    // be tracked.
    QString payrollCode = oldCode.trimmed();
    // Code goes first. After a code change, the name and department updates below match the
    // payroll rows by the new code, because those rows were already moved to it.
    if (code.trimmed() != oldCode.trimmed()) {
        const QString c = code.trimmed();
        // Statements run in order, and the first failure stops the chain with false; the earlier
        // updates are not undone here.
        if (!exec("update T_PXrec set F_EmpCode = ? where F_empID = ?", {c, id}) ||
            !exec("update T_DDrec set F_code = ? where F_empID = ?", {c, id}) ||
            !exec("update t_KHrec set F_code = ? where F_empID = ?", {c, id}) ||
            !exec("update T_HTrec set F_code = ? where F_empID = ?", {c, id}) ||
            !exec("update T_TXrec set F_code = ? where F_empID = ?", {c, id}) ||
            !exec("update T_QCrec set F_code = ? where F_empID = ?", {c, id}) ||
            !exec("update wg_ShengChanRec set F_EmpCode = ? where F_EmpCode = ?", {c, payrollCode}) ||
            !exec("update wg_ShengChanJSrec set F_EmpCode = ? where F_EmpCode = ?", {c, payrollCode}) ||
            !exec("update wg_salaryREC set F_Code = ? where F_Code = ?", {c, payrollCode}))
            return false;
        // the payroll rows now carry the new code
        payrollCode = c;
    }
    // Each comparison trims both sides, so values that differ only in outer spaces update nothing.
    if (name.trimmed() != oldName.trimmed()) {
        const QString n = name.trimmed();
        if (!exec("update T_PXrec set F_EmpName = ? where F_empID = ?", {n, id}) ||
            !exec("update T_DDrec set F_name = ? where F_empID = ?", {n, id}) ||
            !exec("update t_KHrec set F_name = ? where F_empID = ?", {n, id}) ||
            !exec("update T_HTrec set F_name = ? where F_empID = ?", {n, id}) ||
            !exec("update T_TXrec set F_name = ? where F_empID = ?", {n, id}) ||
            !exec("update T_QCrec set F_name = ? where F_empID = ?", {n, id}) ||
            !exec("update wg_ShengChanRec set F_EmpName = ? where F_EmpCode = ?", {n, payrollCode}) ||
            !exec("update wg_ShengChanJSrec set F_empName = ? where F_EmpCode = ?", {n, payrollCode}) ||
            !exec("update wg_salaryREC set F_Name = ? where F_Code = ?", {n, payrollCode}))
            return false;
    }
    if (dept.trimmed() != oldDept.trimmed()) {
        const QString d = dept.trimmed();
        if (!exec("update T_PXrec set F_EmpDept = ? where F_empID = ?", {d, id}) ||
            !exec("update t_KHrec set F_dept = ? where F_empID = ?", {d, id}) ||
            !exec("update T_HTrec set F_dept = ? where F_empID = ?", {d, id}) ||
            !exec("update T_TXrec set F_dept = ? where F_empID = ?", {d, id}) ||
            !exec("update T_QCrec set F_dept = ? where F_empID = ?", {d, id}) ||
            !exec("update wg_ShengChanRec set F_Dept = ? where F_EmpCode = ?", {d, payrollCode}) ||
            !exec("update wg_ShengChanJSrec set F_Dept = ? where F_EmpCode = ?", {d, payrollCode}) ||
            !exec("update wg_salaryREC set F_Dept = ? where F_Code = ?", {d, payrollCode}))
            return false;
    }
    return true;
}

} // namespace empstore
