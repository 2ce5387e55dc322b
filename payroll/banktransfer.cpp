/*
 * Builds the salary-transfer output for a month. readPayees turns the wage rows into Payee
 * records, and findProblems and payable split them into rows the bank file pays and rows left for
 * cash. writeFile or writeCashList then writes them out, and recordFile notes the result in
 * wg_Month. Formats are the presets plus the rows of sys_BankFormat; loadFormats reads them and
 * saveFormat stores them. formatProblem is checked both on save and again before any file is
 * written. Text files are built by textBytes, and workbooks go through a GridSnapshot handed to
 * writeXlsx.
 */
#include "banktransfer.h"

#include "wagemonth.h"

#include "core/database.h"
#include "core/dbaccess.h"
#include "core/deptrestriction.h"
#include "core/gridexport.h"
#include "core/session.h"
#include "core/transaction.h"
#include "personnel/bankcard.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringEncoder>

namespace banktransfer {

namespace {

// Indexed by int(Field), so the order must follow the Field enum: Serial, Card, Name, Amount,
// IdNumber, Code, Dept, Memo, Fixed. These names are also what columnsText stores and
// columnsFromText looks up, so a stored column whose name is no longer here is dropped on load.
const char *const kFieldNames[] = {"序号",     "卡号", "姓名", "金额",    "证件号码",
                                   "员工编号", "部门", "备注", "固定文本"};

// Every amount appears with two decimals, in cells, total lines and error texts alike.
QString amountText(Money m) {
    return m.toString(2);
}

// A column with no heading of its own is headed by its field's name, both in files and in error
// messages.
QString title(const Column &c) {
    return c.title.isEmpty() ? fieldName(c.field) : c.title;
}

// The value of column c in row (its number from 1).
QString cell(const Column &c, const Payee &p, int number, const QString &memo) {
    // Only Serial depends on the row's position; Memo gives the same memo on every row and Fixed
    // gives the column's own text on every row.
    switch (c.field) {
    case Field::Serial:
        return QString::number(number);
    case Field::Card:
        return p.card;
    case Field::Name:
        return p.name;
    case Field::Amount:
        return amountText(p.amount);
    case Field::IdNumber:
        return p.idNumber;
    case Field::Code:
        return p.code;
    case Field::Dept:
        return p.dept;
    case Field::Memo:
        return memo;
    case Field::Fixed:
        return c.text;
    }
    // Reached only for a value outside the enum.
    return QString();
}

// Quotes a value only when it holds a comma, a quote or a line break, and doubles any quote
// inside. For example, a,"b" becomes "a,""b""".
QString csvField(const QString &v) {
    if (!v.contains(QLatin1Char(',')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n')) &&
        !v.contains(QLatin1Char('\r')))
        return v;
    QString q = v;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

// This text is also what saveFormat writes to F_FileKind and loadFormats maps back, so these
// strings must stay in step with the mapping there.
QString Format::extension() const {
    return kind == FileKind::Xlsx  ? QStringLiteral("xlsx")
           : kind == FileKind::Csv ? QStringLiteral("csv")
                                   : QStringLiteral("txt");
}

QStringList fieldNames() {
    QStringList out;
    for (const char *n : kFieldNames)
        out << QString::fromUtf8(n);
    return out;
}

QString fieldName(Field field) {
    return QString::fromUtf8(kFieldNames[int(field)]);
}

// The delivered formats have id 0 and are rebuilt on every call, so they are never stored;
// saveFormat refuses their names for company formats.
QList<Format> presets() {
    const auto col = [](Field f, int width = 0, bool right = false, const QString &text = QString()) {
        Column c;
        c.field = f;
        c.width = width;
        c.right = right;
        c.text = text;
        return c;
    };
    Format xlsx;
    xlsx.name = QStringLiteral("通用Excel格式");
    xlsx.kind = FileKind::Xlsx;
    xlsx.total = TotalAt::Bottom;
    xlsx.columns = {col(Field::Serial), col(Field::Card),     col(Field::Name),
                    col(Field::Amount), col(Field::IdNumber), col(Field::Memo)};
    Format csv;
    csv.name = QStringLiteral("通用CSV格式");
    csv.kind = FileKind::Csv;
    csv.encoding = QStringLiteral("GB18030");
    csv.columns = {col(Field::Card), col(Field::Name), col(Field::Amount), col(Field::Memo)};
    Format txt;
    txt.name = QStringLiteral("定长文本格式");
    txt.kind = FileKind::FixedText;
    txt.encoding = QStringLiteral("GB18030");
    // The fixed-width preset has no header row, and its four widths add up to 61 bytes per line,
    // not counting the total line.
    txt.header = false;
    txt.total = TotalAt::Top;
    txt.columns = {col(Field::Serial, 6), col(Field::Card, 20), col(Field::Name, 20),
                   col(Field::Amount, 15, true)};
    return {xlsx, csv, txt};
}

// The checks run in this order and the first failure is returned, so a format with no name and no
// card column reports only the name. A format with no columns at all fails on the card and amount
// check.
QString formatProblem(const Format &format) {
    if (format.name.trimmed().isEmpty())
        return QStringLiteral("请输入格式名称！");
    bool card = false, amount = false;
    for (const Column &c : format.columns) {
        card = card || c.field == Field::Card;
        amount = amount || c.field == Field::Amount;
        // Widths matter only for fixed-width files; CSV and workbook columns may keep width 0.
        if (format.kind == FileKind::FixedText && c.width <= 0)
            return QStringLiteral("定长文本格式的“%1”列必须给出宽度（字节数）！").arg(title(c));
    }
    if (!card || !amount)
        return QStringLiteral("代发格式必须有“卡号”和“金额”两列！");
    if (format.kind == FileKind::Xlsx && !format.header)
        return QStringLiteral("Excel 工作簿格式的第一行总是标题行，请勾选“第一行为标题行”！");
    // Workbooks ignore the encoding, so it is checked only for text kinds. textBytes treats any
    // value other than UTF-8 as GB18030.
    if (format.kind != FileKind::Xlsx && format.encoding != QLatin1String("GB18030") &&
        format.encoding != QLatin1String("UTF-8"))
        return QStringLiteral("文本编码只能是 GB18030 或 UTF-8！");
    return QString();
}

// Each column becomes one tab-separated line, with the field stored by its name rather than its
// enum number. For example, an amount column right-aligned in 15 bytes gives 金额, an empty title,
// 15, R and an empty text.
QString columnsText(const QList<Column> &columns) {
    QStringList lines;
    for (const Column &c : columns)
        lines << QStringList{fieldName(c.field), c.title, QString::number(c.width),
                             c.right ? QStringLiteral("R") : QStringLiteral("L"), c.text}
                     .join(QLatin1Char('\t'));
    return lines.join(QLatin1Char('\n'));
}

// Empty lines are skipped. A line with missing trailing fields gets an empty title and text, width
// 0 and left alignment, because QStringList::value returns a default past the end.
QList<Column> columnsFromText(const QString &text) {
    QList<Column> out;
    const QStringList names = fieldNames();
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        const int field = int(names.indexOf(f.value(0).trimmed()));
        if (field < 0)
            continue;
        Column c;
        c.field = Field(field);
        c.title = f.value(1);
        c.width = f.value(2).toInt();
        c.right = f.value(3) == QLatin1String("R");
        c.text = f.value(4);
        out << c;
    }
    return out;
}

// The presets are put in first, so even when the query fails the list still holds the delivered
// formats.
bool loadFormats(QList<Format> *formats, DbError *error) {
    *formats = presets();
    QList<QVariantList> rows;
    const Db::Result r =
        Db::readAll(QStringLiteral("select F_ID, F_Name, F_FileKind, F_Encoding, F_Header, "
                                   "F_TotalAt, F_Columns from sys_BankFormat order by F_Name"),
                    {}, &rows);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    for (const QVariantList &row : std::as_const(rows)) {
        Format f;
        f.id = row.value(0).toLongLong();
        f.name = row.value(1).toString();
        const QString kind = row.value(2).toString();
        // Any stored kind other than csv or txt is read as a workbook.
        f.kind = kind == QLatin1String("csv")   ? FileKind::Csv
                 : kind == QLatin1String("txt") ? FileKind::FixedText
                                                : FileKind::Xlsx;
        f.encoding = row.value(3).toString();
        f.header = row.value(4).toInt() != 0;
        // Clamped to 0..2, which are None, Top and Bottom, so a stored number out of range becomes
        // None or Bottom.
        f.total = TotalAt(qBound(0, row.value(5).toInt(), 2));
        f.columns = columnsFromText(row.value(6).toString());
        formats->append(f);
    }
    return true;
}

// Validation and the preset-name check come before the transaction opens, so a refused format
// costs no database work.
bool saveFormat(Format *format, DbError *error) {
    if (const QString problem = formatProblem(*format); !problem.isEmpty()) {
        *error = DbError::make(DbError::Other, problem);
        return false;
    }
    // Names are compared trimmed and without case, so the name of a preset with other spacing or
    // letter case is refused like the preset's own name.
    for (const Format &p : presets())
        if (p.name.compare(format->name.trimmed(), Qt::CaseInsensitive) == 0) {
            *error = DbError::make(DbError::Other,
                                   QStringLiteral("“%1”是系统提供的格式名称，请另取一个名称！").arg(p.name));
            return false;
        }
    Transaction t(Database::db());
    if (!t.active()) {
        *error = t.error();
        return false;
    }
    // The name check runs inside the transaction and before the write, comparing without case like
    // the preset check. It excludes the format's own id, so an edited format may keep its name.
    const Db::Lookup same = Db::lookup(
        QStringLiteral("select F_ID from sys_BankFormat where lower(F_Name) = lower(?) and F_ID <> ?"),
        {format->name.trimmed(), format->id});
    if (same.failed()) {
        *error = same.error;
        return false;
    }
    if (same.found()) {
        *error = DbError::make(
            DbError::Other,
            QStringLiteral("已有名为“%1”的代发格式，请另取一个名称！").arg(format->name.trimmed()));
        return false;
    }
    // The order here matches the insert's column list; the update adds the id at the end for its
    // where clause.
    const QVariantList values{format->name.trimmed(), format->extension(), format->encoding,
                              format->header ? 1 : 0, int(format->total),  columnsText(format->columns)};
    if (format->id == 0) {
        const Db::Result r =
            Db::exec(QStringLiteral("insert into sys_BankFormat (F_Name, F_FileKind, F_Encoding, "
                                    "F_Header, F_TotalAt, F_Columns) values (?, ?, ?, ?, ?, ?)"),
                     values);
        if (!r) {
            *error = r.error;
            return false;
        }
        // The new key is read back by the trimmed name, which the check above found unused by any
        // other row in this transaction.
        const Db::Lookup id = Db::lookup(QStringLiteral("select F_ID from sys_BankFormat where F_Name = ?"),
                                         {format->name.trimmed()});
        if (!id.found()) {
            *error = id.error;
            return false;
        }
        format->id = id.value.toLongLong();
    } else {
        const Db::Result r =
            Db::exec(QStringLiteral("update sys_BankFormat set F_Name = ?, F_FileKind = ?, "
                                    "F_Encoding = ?, F_Header = ?, F_TotalAt = ?, F_Columns = ? "
                                    "where F_ID = ?"),
                     QVariantList(values) << format->id);
        if (!r) {
            *error = r.error;
            return false;
        }
        // No row updated means the stored format was deleted meanwhile. This is reported as
        // Vanished, and the format is not inserted again.
        if (r.rowsAffected == 0) {
            *error =
                DbError::make(DbError::Vanished,
                              QStringLiteral("代发格式“%1”已被其他用户删除。").arg(format->name.trimmed()));
            return false;
        }
    }
    if (!t.commit()) {
        *error = t.error();
        return false;
    }
    // The caller's format takes the trimmed name only after commit, so on any failure it is left
    // as given.
    format->name = format->name.trimmed();
    return true;
}

// Deleting an id that no longer exists still reports success, since only the exec result is
// checked.
bool deleteFormat(qint64 id, DbError *error) {
    const Db::Result r = Db::exec(QStringLiteral("delete from sys_BankFormat where F_ID = ?"), {id});
    if (!r)
        *error = r.error;
    return r.ok;
}

// item goes into the query text instead of being bound, so only a name that wageSlot accepts
// reaches the query; the month key and the department are bound.
bool readPayees(const QString &key, const QString &item, const QString &dept, QList<Payee> *payees,
                DbError *error) {
    payees->clear();
    if (wageSlot(item) < 0) {
        *error = DbError::make(DbError::Other, QStringLiteral("“%1”不是工资项目。").arg(item));
        return false;
    }
    SqlPart q;
    q.add(QStringLiteral(
              "select r.F_Code, r.F_Name, r.F_Dept, r.F_Bank, r.%1 from wg_salaryREC r where r.F_Month = ? ")
              .arg(item),
          {key});
    // An empty department means no department filter, but deptRestriction still limits the rows to
    // what the operator may see.
    if (!dept.trimmed().isEmpty())
        q.andEquals(QStringLiteral("r.F_Dept"), dept.trimmed());
    const SqlPart mine = deptRestriction(QStringLiteral("r.F_Dept"));
    q.add(mine.sql, mine.binds);
    q.add(QStringLiteral(" order by r.F_Code, r.F_ID"));
    QList<QVariantList> rows, people;
    Db::Result r = Db::readAll(q.sql, q.binds, &rows);
    // each code's identity number and card exemption from its first row in the register, codes
    // compared as the database compares them: without case
    if (r.ok)
        r = Db::readAll(
            QStringLiteral("select F_code, F_SFZcode, F_CardExempt from t_employee order by F_ID"), {},
            &people);
    // A failure in either query ends the read, and *payees is left empty because it was cleared at
    // the start.
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    // Keyed by the case-folded code. Because people are read in F_ID order, the lowest-id row of a
    // code wins over later duplicates.
    QHash<QString, QPair<QString, bool>> register_;
    for (const QVariantList &p : std::as_const(people)) {
        const QString code = p.value(0).toString().toCaseFolded();
        if (!register_.contains(code))
            register_.insert(code, {p.value(1).toString().trimmed(), p.value(2).toInt() != 0});
    }
    payees->reserve(rows.size());
    for (const QVariantList &row : std::as_const(rows)) {
        Payee p;
        p.code = row.value(0).toString().trimmed();
        p.name = row.value(1).toString().trimmed();
        p.dept = row.value(2).toString().trimmed();
        // Card numbers go through bankcard::normalized before any check, so findProblems and the
        // file see the same form.
        p.card = bankcard::normalized(row.value(3).toString().trimmed());
        // A payee whose code is not in the register keeps an empty identity number and counts as
        // not exempt, so its card is checked.
        const auto who = register_.constFind(row.value(0).toString().toCaseFolded());
        if (who != register_.cend()) {
            p.idNumber = who->first;
            p.exempt = who->second;
        }
        // A null or unreadable amount becomes zero, which findProblems then reports as not
        // positive.
        p.amount = Money::fromVariant(row.value(4)).value_or(Money()).shown(2);
        payees->append(p);
    }
    return true;
}

// holders counts, per card, only the rows that would be paid, so a card used by one paid row and
// one zero row is not shared.
QList<Problem> findProblems(const QList<Payee> &payees) {
    QHash<QString, int> firstOfCard;
    QHash<QString, int> holders;
    for (const Payee &p : payees)
        if (!p.card.isEmpty() && p.amount > Money())
            ++holders[p.card];
    QList<Problem> out;
    for (int i = 0; i < payees.size(); ++i) {
        const Payee &p = payees.at(i);
        const QString who = (p.code + QLatin1Char(' ') + p.name).trimmed() + QStringLiteral("：");
        // Each continue stops at the first fault, so a row gets at most one Problem. The order is:
        // not positive, then no card, then a bad card, then a shared card.
        if (!(p.amount > Money())) {
            out.append(
                {i, Fault::NotPositive, who + QStringLiteral("金额为 %1，不发放").arg(amountText(p.amount))});
            continue;
        }
        if (p.card.isEmpty()) {
            out.append({i, Fault::NoCard, who + QStringLiteral("没有工资卡号")});
            continue;
        }
        // An exempt card skips the bankcard check but still takes part in the shared-card check.
        if (!p.exempt)
            if (const bankcard::Problem c = bankcard::check(p.card); c != bankcard::Problem::None) {
                out.append({i, Fault::BadCard, who + bankcard::problemText(c, p.card)});
                continue;
            }
        // Example: if rows 2 and 5 are both paid on the same card, each gets a problem naming the
        // other. A third row on that card with amount 0 is neither counted nor named.
        if (holders.value(p.card) > 1) {
            QStringList others;
            for (const Payee &q : payees)
                if (&q != &p && q.card == p.card && q.amount > Money())
                    others << (q.code + QLatin1Char(' ') + q.name).trimmed();
            out.append(
                {i, Fault::SharedCard,
                 who + QStringLiteral("工资卡号%1与%2相同").arg(p.card, others.join(QStringLiteral("、")))});
        }
    }
    return out;
}

// Rows that are not positive are dropped before the problem check. So although findProblems lists
// them, they never reach *left, which holds only positive amounts to be paid in cash.
QList<Payee> payable(const QList<Payee> &payees, const QList<Problem> &problems, QList<int> *left) {
    QSet<int> faulty;
    for (const Problem &p : problems)
        faulty.insert(p.row);
    QList<Payee> out;
    if (left)
        left->clear();
    for (int i = 0; i < payees.size(); ++i) {
        if (!(payees.at(i).amount > Money()))
            continue;
        if (faulty.contains(i)) {
            if (left)
                left->append(i);
            continue;
        }
        out << payees.at(i);
    }
    return out;
}

// Counts every payee passed in, so the totals match the paid rows only when it is given payable's
// result.
Totals totalsOf(const QList<Payee> &payees) {
    Totals t;
    for (const Payee &p : payees) {
        ++t.count;
        t.sum += p.amount;
    }
    return t;
}

bool textBytes(const Format &format, const QList<Payee> &payees, const QString &memo, QByteArray *bytes,
               QString *error) {
    // Any encoding text other than UTF-8 is encoded as GB18030.
    QStringEncoder encode(format.encoding == QLatin1String("UTF-8") ? "UTF-8" : "GB18030");
    if (!encode.isValid()) {
        *error = QStringLiteral("本机不支持 %1 编码。").arg(format.encoding);
        return false;
    }
    const bool fixed = format.kind == FileKind::FixedText;
    // a CSV file is put together as text and encoded once; a fixed-width one value by value, as
    // its widths count the encoded bytes
    QString text;
    QByteArray out;
    // one line of values; false when a value does not fit its width (row: the payee's index, -1
    // the header, -2 the total line)
    const auto line = [&](const QStringList &values, int row) {
        // CSV values are only collected as text here and are encoded once at the end, so a CSV
        // line never fails.
        if (!fixed) {
            for (int c = 0; c < values.size(); ++c) {
                if (c > 0)
                    text += QLatin1Char(',');
                text += csvField(values.at(c));
            }
            text += QStringLiteral("\r\n");
            return true;
        }
        // Values are matched with format.columns by position, so there must be one value per
        // column. Widths count encoded bytes: 张三 takes 4 bytes in GB18030 and 6 in UTF-8, so the
        // same name can fit in one encoding and not in the other.
        for (int c = 0; c < values.size(); ++c) {
            const Column &col = format.columns.at(c);
            const QByteArray v = encode.encode(values.at(c));
            // A value that is too wide stops the whole file instead of being cut. The message
            // names the header, the total line, or the payee's row numbered from 1.
            if (v.size() > col.width) {
                const QString what = row == -1   ? QStringLiteral("标题行")
                                     : row == -2 ? QStringLiteral("合计行")
                                                 : QStringLiteral("第 %1 行（%2 %3）")
                                                       .arg(row + 1)
                                                       .arg(payees.at(row).code, payees.at(row).name);
                *error = QStringLiteral(
                             "%1的“%2”（%3）占 %4 个字节，超过了格式“%5”规定的 %6 个字节，没有生成文件。")
                             .arg(what, title(col), values.at(c))
                             .arg(v.size())
                             .arg(format.name)
                             .arg(col.width);
                return false;
            }
            // Example: a right-aligned width-6 serial 12 is written as four spaces then 12;
            // left-aligned, it is 12 then four spaces.
            const QByteArray pad(col.width - v.size(), ' ');
            out += col.right ? pad + v : v + pad;
        }
        out += "\r\n";
        return true;
    };
    const Totals totals = totalsOf(payees);
    // the count and the sum: in a fixed-width file right-aligned in 10 and 17 places
    const QStringList totalValues{QString::number(totals.count), amountText(totals.sum)};
    // In a CSV file the total line is two fields, count and sum, whatever the columns are. In a
    // fixed-width file it is checked against no column width, and rightJustified does not cut a
    // longer value. Example: 3 rows summing 1234.5 give 9 spaces and 3, then 10 spaces and
    // 1234.50.
    const auto totalLine = [&] {
        if (!fixed)
            return line(totalValues, -2);
        out += QByteArray(encode.encode(totalValues.at(0).rightJustified(10) +
                                        totalValues.at(1).rightJustified(17))) +
               "\r\n";
        return true;
    };
    // Order in the file: the header, then a Top total, then one line per payee, then a Bottom
    // total.
    if (format.header) {
        QStringList titles;
        for (const Column &c : format.columns)
            titles << title(c);
        if (!line(titles, -1))
            return false;
    }
    if (format.total == TotalAt::Top && !totalLine())
        return false;
    QStringList values;
    // Serial numbers count the payees passed in, starting from 1.
    for (int i = 0; i < payees.size(); ++i) {
        values.clear();
        for (const Column &c : format.columns)
            values << cell(c, payees.at(i), i + 1, memo);
        if (!line(values, i))
            return false;
    }
    if (format.total == TotalAt::Bottom && !totalLine())
        return false;
    *bytes = fixed ? out : QByteArray(encode.encode(text));
    return true;
}

bool writeFile(const Format &format, const QList<Payee> &payees, const QString &memo, const QString &path,
               QString *error) {
    // The format is checked again here, so one that was never saved is still validated before
    // anything is written.
    if (const QString problem = formatProblem(format); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    if (format.kind != FileKind::Xlsx) {
        QByteArray bytes;
        return textBytes(format, payees, memo, &bytes, error) && writeExportBytes(path, bytes, error);
    }
    GridSnapshot snap;
    for (int c = 0; c < format.columns.size(); ++c) {
        const Column &col = format.columns.at(c);
        ExportColumn e;
        e.title = title(col);
        e.sheetColumn = c;
        e.width = col.field == Field::Card || col.field == Field::IdNumber ? 160 : 90;
        e.number = col.field == Field::Amount;
        e.numberFormat = e.number ? QStringLiteral("0.00") : QString();
        snap.columns << e;
    }
    // numbers lists the columns to be written as numbers; their value is parsed back from the
    // amount text, and text that does not parse becomes 0.
    const auto row = [&](const QStringList &values, const QList<int> &numbers) {
        QVector<ExportCell> cells;
        for (int c = 0; c < values.size(); ++c) {
            ExportCell cell;
            cell.text = values.at(c);
            if (numbers.contains(c)) {
                cell.numeric = true;
                cell.hasSheetNumber = true;
                cell.sheetNumber = Money::parse(values.at(c)).value_or(Money()).toDecimal().toDouble();
            }
            cells << cell;
        }
        return cells;
    };
    QList<int> amountColumns;
    for (int c = 0; c < format.columns.size(); ++c)
        if (format.columns.at(c).field == Field::Amount)
            amountColumns << c;
    const Totals totals = totalsOf(payees);
    // Example: with columns 序号, 卡号, 金额, the total row has the count text under the first column,
    // nothing under the card and the sum under the amount. If the amount column is first, the sum
    // replaces the count text, because amounts are filled in afterwards.
    QStringList totalValues(format.columns.size());
    if (!totalValues.isEmpty())
        totalValues[0] = QStringLiteral("合计 %1 笔").arg(totals.count);
    for (int c : amountColumns)
        totalValues[c] = amountText(totals.sum);
    // A Top total is written as the first ordinary row, while a Bottom total goes into the footer.
    if (format.total == TotalAt::Top)
        snap.rows << row(totalValues, amountColumns);
    for (int i = 0; i < payees.size(); ++i) {
        QStringList values;
        for (const Column &col : format.columns)
            values << cell(col, payees.at(i), i + 1, memo);
        snap.rows << row(values, amountColumns);
    }
    if (format.total == TotalAt::Bottom) {
        snap.hasFooter = true;
        snap.footer = row(totalValues, amountColumns);
    }
    return writeXlsx(snap, path, QStringLiteral("代发工资"), error);
}

// left holds indexes into payees, as payable fills it, and problems supplies each row's reason.
bool writeCashList(const QList<Payee> &payees, const QList<Problem> &problems, const QList<int> &left,
                   const QString &path, QString *error) {
    GridSnapshot snap;
    const QStringList titles{QStringLiteral("员工编号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                             QStringLiteral("金额"), QStringLiteral("原因")};
    for (int c = 0; c < titles.size(); ++c) {
        ExportColumn e;
        e.title = titles.at(c);
        e.sheetColumn = c;
        e.width = c == 4 ? 300 : 90;
        e.number = c == 3;
        e.numberFormat = e.number ? QStringLiteral("0.00") : QString();
        snap.columns << e;
    }
    Money sum;
    for (int i : left) {
        const Payee &p = payees.at(i);
        QString why;
        // The reason is the problem text after its first full-width colon, which leaves out the
        // code and name prefix that findProblems puts in front.
        for (const Problem &pr : problems)
            if (pr.row == i)
                why = pr.text.section(QStringLiteral("："), 1);
        QVector<ExportCell> cells(5);
        cells[0].text = p.code;
        cells[1].text = p.name;
        cells[2].text = p.dept;
        cells[3].text = amountText(p.amount);
        cells[3].numeric = cells[3].hasSheetNumber = true;
        cells[3].sheetNumber = p.amount.toDecimal().toDouble();
        cells[4].text = why;
        snap.rows << cells;
        sum += p.amount;
    }
    // The footer counts only the rows listed and sums only their amounts.
    snap.hasFooter = true;
    snap.footer = QVector<ExportCell>(5);
    snap.footer[0].text = QStringLiteral("合计 %1 人").arg(left.size());
    snap.footer[3].text = amountText(sum);
    snap.footer[3].numeric = snap.footer[3].hasSheetNumber = true;
    snap.footer[3].sheetNumber = sum.toDecimal().toDouble();
    return writeXlsx(snap, path, QStringLiteral("现金发放"), error);
}

// Returns empty both when the key has no row and when the lookup fails; *error is filled only on
// failure and only when a pointer is given.
QString lastFile(const QString &key, DbError *error) {
    const Db::Lookup l =
        Db::lookup(QStringLiteral("select F_BankFile from wg_Month where F_TableName = ?"), {key});
    if (l.failed() && error)
        *error = l.error;
    return l.found() ? l.value.toString() : QString();
}

bool recordFile(const QString &key, const QString &path, const Totals &totals, DbError *error) {
    // The time in the note comes from the database through Db::now, not from the local clock.
    const Db::Lookup now = Db::now();
    if (now.failed()) {
        *error = now.error;
        return false;
    }
    // Only the file name is kept, not its directory, and the new note replaces the one for any
    // earlier file.
    const QString text = QStringLiteral("%1由%2生成“%3”，%4 笔，合计 %5 元")
                             .arg(now.value.toString(), session().CurOperName, QFileInfo(path).fileName())
                             .arg(totals.count)
                             .arg(amountText(totals.sum));
    const Db::Result r =
        Db::exec(QStringLiteral("update wg_Month set F_BankFile = ? where F_TableName = ?"), {text, key});
    if (!r)
        *error = r.error;
    return r.ok;
}

} // namespace banktransfer
