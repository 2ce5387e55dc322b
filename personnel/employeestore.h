#pragma once
#include "personneltables.h"
#include <functional>

#include <QByteArray>
#include <QImage>
#include <QString>

// Reading and writing one employee of t_employee, its photo, and carrying a changed code, name
// or department into the copies kept by the sub-record and payroll tables.
namespace empstore {

// An employee photo: the picture and the bytes kept in F_EmpImage (a BMP or JPEG stream).
struct Photo {
    QImage image;
    QByteArray data;
    QString fileName; // the file-name part kept in F_imagePath; its extension names the stream's kind
    bool isNull() const { return image.isNull(); }
};

// Reads a picture file of any format the program reads. BMP and JPEG files are kept as they
// are; any other picture is stored as a JPEG stream and its stored name takes the extension
// ".jpg". False with *error a message for the user when the file cannot be read as a picture.
bool readPhotoFile(const QString &path, Photo *photo, QString *error = nullptr);
// The photo of a stored row; null when data is empty or not a readable picture.
Photo photoFromStored(const QByteArray &data, const QString &storedName);

// One employee: values for the columns of t_employee (employeeTable()) and the key F_ID.
// The store writes the columns the value holds, so a window that edits part of the employee
// writes only that part.
class Employee : public TableRow {
public:
    Employee() : TableRow(employeeTable()) {}
    // A row of t_employee read elsewhere (rowFromRecord).
    explicit Employee(const TableRow &row) : TableRow(row) { Q_ASSERT(&row.desc() == &employeeTable()); }
    qint64 id() const { return key().isValid() ? key().toLongLong() : -1; }
    void setId(qint64 id) { setKey(id); }
};

// The stored employee with key id; false when there is no such row or it cannot be read.
bool load(qint64 id, Employee *e);
// Inserts the columns e holds (its id is ignored); the new key, or -1 when the statement failed.
// No message.
qint64 insert(const Employee &e);
// Updates the columns e holds in the row e.id(), provided the stored row still holds what asRead
// holds (another workstation may have saved the employee since it was read); false otherwise,
// with the reason in Db::lastError() (DbError::Stale or DbError::Vanished for another
// workstation's change). No message.
bool update(const Employee &e, const Employee &asRead);

// Runs change, which writes employee id, in one transaction with an entry in the change log for
// each field of the employee that pay depends on (code, name, department, duty, base wage, wage
// card, in service, document type and number, insurance and fund bases and flags) whose value it
// changed, as kind ("修改员工档案", "员工调动"); an employee it deletes is logged whole. False when
// change is (it returns false having set Db::lastError()) or when the log cannot be written (the
// change is rolled back and Db::lastError() says why).
bool changeLogged(qint64 id, const QString &kind, const std::function<bool()> &change);
// Logs a new employee id with its pay fields, within the caller's transaction; false with the
// reason in Db::lastError().
bool logAdded(qint64 id);

// The key of an employee with this code / name (compared as the database compares text);
// 0 when there is none, -1 when it cannot be read (Db::lastError() says why).
qint64 findByCode(const QString &code);
qint64 findByName(const QString &name);

// Carries a changed code, name or department of employee id into the copies in the training,
// transfer, assessment, contract, salary-adjustment and reward/penalty records (by F_empID) and
// the piece-rate, time-rate and wage rows (by the old code). Work history, residence permits
// and family-planning certificates keep their rows; transfers keep their department history.
// Runs inside the caller's transaction; false as soon as a statement fails.
bool propagate(qint64 id, const QString &oldCode, const QString &oldName, const QString &oldDept,
               const QString &code, const QString &name, const QString &dept);

} // namespace empstore
