#pragma once
#include "core/dberror.h"
#include "core/money.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// Writing the processes of wg_WorkingProduct: the process editor's add and edit with their
// checks, the list's delete, the copy dialog's copy of a whole product and the process
// assistant's append. No function shows a message: refusals come back as text for the window
// to show, database failures in Db::lastError().
namespace goods {

// One process: a product's production step with its piece price.
struct Process {
    qint64 id = -1;
    QString gxCode; // 工序编号
    QString name;   // 工序名称
    QString goodName;
    QString guige;
    QString type;
    QString unit;
    Money price;
    QString mem;
    bool stopped = false; // F_UseFlag: hidden from the process list

    // F_Code: the product name followed by the process code, no separator.
    QString composedCode() const { return goodName + gxCode; }
    // The same process with every text trimmed (remarks included).
    Process trimmed() const;
    // A process from a row's values by field name (a list's row, a query's record); names are
    // compared without regard to case, missing fields stay empty.
    static Process fromValues(const QVariantMap &values);
};

// The field a refusal is about, for the window to put the focus on.
enum class Field { None, Code, Name, GoodName, Price, NewName, Row };

// Why a change was not made: the message for the user (empty when nothing was refused), its kind
// (MsgInfo, MsgWarning, MsgError) and the field to correct.
struct Refusal {
    QString text;
    int kind = 0;
    Field field = Field::None;
    int row = -1; // the copy's refused row (from 0), -1 for none
    QString details;

    bool refused() const { return !text.isEmpty(); }
};

// Reads the stored process id; false when there is none or the read failed (Db::lastError()).
bool loadProcess(qint64 id, Process *process);

// The price typed into a price box ("1,234.5", "￥12.30"), rounded half to even to four places.
// Nothing, with *refusal the message, for blank text ("单价不能为空，请输入！"), text that is no
// amount ("单价必须是数字，请重新输入！") and a negative amount ("单价不能为负数，请重新输入！").
std::optional<Money> parsePrice(const QString &text, QString *refusal = nullptr);

// The key of a process other than exceptId whose code is gxCode under any product (codes compared
// as the database compares text: without regard to case); 0 when there is none, -1 when the read
// failed.
qint64 findProcessCode(const QString &gxCode, qint64 exceptId = -1);

// The checks the process editor makes before writing (texts taken trimmed): a blank process code
// ("当前工序编码不能为空！"), a blank product name ("当前产品名称不能为空！"), a negative price, and a
// code that another process already uses under any product ("工序编码重复，请重新输入！"). asRead is
// the process as loaded in edit mode (nullptr when adding): a process that keeps its own code is
// accepted, also when a copy under another product shares that code.
Refusal checkProcess(const Process &process, const Process *asRead);

// Adds a process after checkProcess, texts trimmed and F_Code composed; its new key. -1 when it
// was refused (*refusal says why) or a statement failed (Db::lastError()). Joins the caller's
// transaction.
qint64 addProcess(const Process &process, Refusal *refusal = nullptr);
// Writes process over the stored process process.id after checkProcess, provided the stored row
// still holds what asRead holds (another workstation may have saved it since it was read). False
// when refused (*refusal) or not written (Db::lastError(): DbError::Stale or DbError::Vanished for
// another workstation's change). Joins the caller's transaction.
bool updateProcess(const Process &process, const Process &asRead, Refusal *refusal = nullptr);
// Deletes the process id (only that process) in a transaction of its own, or the caller's. False
// when the statement failed (Db::lastError()).
bool deleteProcess(qint64 id);

// --- copy dialog ------------------------------------------------------------------------------

// The processes of a product by F_Code: the copy dialog's rows before the user changes them.
// False when the read failed (Db::lastError()).
bool copySource(const QString &goodName, QList<Process> *rows);

// What became of a copy: the number of processes written, or the refusal that kept every row
// from being written.
struct CopyResult {
    int copied = 0;
    Refusal refusal;
    bool ok() const { return !refusal.refused(); }
};
// Writes rows as the processes of the new product newName, all of them or none, in one
// transaction. Refused before anything is written: a blank name ("请填写新的产品名称！"), a product
// that exists ("该产品已经存在，请重新输入！"), a row without process code ("当前工序编号不能为空！"), two
// rows with one code, a negative price; a row the database refuses rolls back the rows before
// it. A row's refusal names the row (its position from 1 and its process) and why.
CopyResult copyProcesses(const QList<Process> &rows, const QString &newName);

// --- process assistant ------------------------------------------------------------------------

// Forgets the processes the assistant has used (empties tempWageItem); false when it failed.
bool clearAssistantPicks();

// What became of a pick.
enum class AppendOutcome {
    Appended,  // the copy was written and the pick recorded
    NoName,    // no new product name: nothing written
    Duplicate, // the new product has a process with that code: nothing written
    Failed     // a statement failed or the picked process is gone (Db::lastError())
};
struct AppendResult {
    AppendOutcome outcome = AppendOutcome::Failed;
    qint64 id = -1; // the new process
};
// Appends a copy of the process pickedId to the product newName (code, name, unit, type,
// specification and price; F_Code composed) and records pickedId in tempWageItem so that the
// assistant offers it no more. One transaction.
AppendResult appendPicked(qint64 pickedId, const QString &newName);

} // namespace goods
