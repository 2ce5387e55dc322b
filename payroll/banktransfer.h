#pragma once
#include "core/dberror.h"
#include "core/money.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Salary-transfer files (代发工资文件): the month's net pay of each employee written in the format
// the company's bank takes, every card number checked before, the count and the sum told after.
namespace banktransfer {

enum class FileKind { Xlsx, Csv, FixedText };
enum class TotalAt { None, Top, Bottom };
// What a column holds: 序号 (1, 2, …), 卡号, 姓名, 金额, 证件号码, 员工编号, 部门, 备注 (the
// month: "2026年05月工资") or a fixed text.
enum class Field { Serial, Card, Name, Amount, IdNumber, Code, Dept, Memo, Fixed };

struct Column {
    Field field = Field::Card;
    QString title;      // the heading (the field's name when empty)
    int width = 0;      // fixed-width files: bytes in the file's encoding
    bool right = false; // fixed-width files: aligned right (else left)
    QString text;       // Fixed: the text of every row
};

struct Format {
    qint64 id = 0; // the stored format's key; 0 for a delivered one
    QString name;
    FileKind kind = FileKind::Xlsx;
    QString encoding = QStringLiteral("GB18030"); // "GB18030" or "UTF-8"; text files only
    bool header = true;
    TotalAt total = TotalAt::None;
    QList<Column> columns;

    bool delivered() const { return id == 0; }
    QString extension() const; // "xlsx", "csv", "txt"
};

// The names of the fields in the order the format window offers them; the name of one.
QStringList fieldNames();
QString fieldName(Field field);
// The delivered formats: 通用Excel格式, 通用CSV格式, 定长文本格式.
QList<Format> presets();
// What keeps a format from being used: no name, no 卡号 or 金额 column, a fixed-width column
// without its width, an encoding other than GB18030 and UTF-8, a workbook without its header
// row. Empty when it can be used.
QString formatProblem(const Format &format);
// The columns as kept in sys_BankFormat.F_Columns (one per line: field, title, width, L or R,
// text, separated by tabs) and back; a line that cannot be read is left out.
QString columnsText(const QList<Column> &columns);
QList<Column> columnsFromText(const QString &text);

// The delivered formats, then the company's own by name; false with *error.
bool loadFormats(QList<Format> *formats, DbError *error);
// Stores a company format (a new one when its id is 0, then *format gets its key); a name
// another format has is refused with *error of kind Other. False with *error.
bool saveFormat(Format *format, DbError *error);
bool deleteFormat(qint64 id, DbError *error);

// One wage row as the transfer reads it.
struct Payee {
    QString code, name, dept, card, idNumber;
    Money amount;        // the chosen item as paid: rounded to the fen half away from zero
    bool exempt = false; // the card is no UnionPay card (not checked)
};
// The rows of the table key in the department dept (every department the operator may see when
// empty), with the amount of the item column (f_gz115), by employee code. False with *error.
bool readPayees(const QString &key, const QString &item, const QString &dept, QList<Payee> *payees,
                DbError *error);

// What keeps a row out of the file.
enum class Fault { NoCard, BadCard, SharedCard, NotPositive };
struct Problem {
    int row = -1; // index into the payees
    Fault fault = Fault::NoCard;
    QString text; // "E1 张三：…"
};
// The rows with a fault, in row order (a row with two faults is listed for the first).
QList<Problem> findProblems(const QList<Payee> &payees);
// The rows the file pays: amount above 0 and no problem; the others by index in *left (rows
// above 0 with a problem, to be paid in cash).
QList<Payee> payable(const QList<Payee> &payees, const QList<Problem> &problems, QList<int> *left = nullptr);

// The count and sum of a file.
struct Totals {
    int count = 0;
    Money sum;
};
Totals totalsOf(const QList<Payee> &payees);
// The content of a text file (CSV or fixed width) in the format's encoding, lines ended by CR
// LF; memo is the 备注 text. False with *error naming the row and column whose value does not
// fit its width.
bool textBytes(const Format &format, const QList<Payee> &payees, const QString &memo, QByteArray *bytes,
               QString *error);
// Writes the file under a temporary name beside path and renames it when complete. False with
// *error (nothing is left behind).
bool writeFile(const Format &format, const QList<Payee> &payees, const QString &memo, const QString &path,
               QString *error);
// Writes the rows left out, with why, as a workbook for cash payment.
bool writeCashList(const QList<Payee> &payees, const QList<Problem> &problems, const QList<int> &left,
                   const QString &path, QString *error);

// What wg_Month keeps of the last file written for the table key ("" when none was).
QString lastFile(const QString &key, DbError *error = nullptr);
// Keeps what was written: when, by whom, the file, the count and the sum. False with *error.
bool recordFile(const QString &key, const QString &path, const Totals &totals, DbError *error);

} // namespace banktransfer
