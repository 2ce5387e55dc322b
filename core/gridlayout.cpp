/*
 * Keeps a grid's column layout in table cfg_Grid, one row per grid name and field name, both
 * matched without regard to case. readLayoutRows reads a grid's stored rows in F_Order, layoutRows
 * shows a read failure, and applyRow copies a row's look onto a column. LoadGridLayout replaces
 * the grid's columns with the stored ones, ApplyGridLayout only restyles columns the grid already
 * has, and SaveGridLayout writes every column back with update statements in one transaction, so a
 * column without a stored row gains none.
 */
#include "gridlayout.h"
#include "dbaccess.h"
#include "dberror.h"

#include "dbgrid.h"
#include "gridtools.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kOpFailed = QStringLiteral("操作失败，请检查数据连接... ");

// The stored rows of one grid key, in F_Order, without rows whose field name is empty; false
// with *error when they cannot be read.
bool readLayoutRows(const QString &gridName, QList<QSqlRecord> *rows, DbError *error) {
    QSqlQuery q;
    const Db::Result r = Db::run(
        q,
        QStringLiteral("select * from cfg_Grid where (lower(F_name) = lower(?) and F_FieldName <> '') "
                       "order by F_Order"),
        {gridName});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    while (q.next()) {
        const QSqlRecord rec = q.record();
        // The query already drops empty names; this also drops names made only of spaces.
        if (!rec.value(QStringLiteral("F_FieldName")).toString().trimmed().isEmpty())
            rows->append(rec);
    }
    return true;
}

// The stored rows of one grid key as readLayoutRows reads them; a failure is shown.
bool layoutRows(const QString &gridName, QList<QSqlRecord> *rows) {
    DbError unread;
    if (readLayoutRows(gridName, rows, &unread))
        return true;
    ShowDbError(kOpFailed, unread);
    return false;
}

// Gives a column the stored look of a row (everything but field and caption).
void applyRow(GridColumn &c, const QSqlRecord &r) {
    // The title is centred whatever the row holds.
    c.titleCentered = true;
    const int width = r.value(QStringLiteral("F_Width")).toInt();
    // A stored width of 0 or less keeps the column's current width.
    if (width > 0)
        c.width = width;
    c.visible = r.value(QStringLiteral("F_Visible")).toBool();
    c.readOnly = r.value(QStringLiteral("F_ReadOnly")).toBool();
    c.displayFormat = r.value(QStringLiteral("F_DisplayFormat")).toString();
    c.footerValue = r.value(QStringLiteral("F_FooterValue")).toString();
    const int footer = r.value(QStringLiteral("F_FooterType")).toInt();
    // 1 gives static text, 2 a sum, and any other number no footer.
    c.footerType = footer == 1 ? FooterKind::StaticText : footer == 2 ? FooterKind::Sum : FooterKind::None;
    const int align = r.value(QStringLiteral("F_Alignment")).toInt();
    // An alignment outside AlignLeft to AlignRight keeps the column's current alignment.
    if (align >= AlignLeft && align <= AlignRight)
        c.alignment = align;
}

} // namespace

bool LoadGridLayout(DBGridEh *grid, const QString &gridName) {
    if (!grid)
        return false;
    QList<QSqlRecord> rows;
    if (!layoutRows(gridName, &rows))
        return false;
    // Returning true here leaves the grid unchanged, which is not a failure.
    if (rows.isEmpty())
        return true; // nothing stored: the grid's own columns stay
    QList<GridColumn> columns;
    for (const QSqlRecord &r : std::as_const(rows)) {
        GridColumn c;
        c.field = r.value(QStringLiteral("F_FieldName")).toString().trimmed();
        c.caption = r.value(QStringLiteral("F_Caption")).toString();
        applyRow(c, r);
        columns << c;
    }
    grid->setColumns(columns);
    return true;
}

bool ApplyGridLayout(DBGridEh *grid, const QString &gridName) {
    if (!grid)
        return false;
    QList<QSqlRecord> rows;
    if (!layoutRows(gridName, &rows))
        return false;
    // Keys are trimmed and lower case, so " Name" and "name" meet; with duplicates the row
    // earliest in F_Order wins because later ones are skipped.
    QHash<QString, QSqlRecord> byField; // the first row in F_Order of each field
    for (const QSqlRecord &r : std::as_const(rows)) {
        const QString f = r.value(QStringLiteral("F_FieldName")).toString().trimmed().toLower();
        if (!byField.contains(f))
            byField.insert(f, r);
    }
    // No stored rows means nothing to apply; the grid keeps its columns untouched.
    if (byField.isEmpty())
        return true;
    QList<GridColumn> columns = grid->columns();
    for (GridColumn &c : columns) {
        // Grid columns with no stored row keep their look; stored fields the grid lacks are
        // ignored.
        const auto it = byField.constFind(c.field.trimmed().toLower());
        if (it != byField.constEnd())
            applyRow(c, it.value());
    }
    grid->setColumns(columns);
    return true;
}

bool SaveGridLayout(DBGridEh *grid, const QString &gridName) {
    if (!grid)
        return false;
    grid->post();
    const QString sql = QStringLiteral(
        "update cfg_Grid set F_Caption = ?, F_Width = ?, F_ReadOnly = ?, F_Visible = ?, F_Order = ?, "
        "F_Alignment = ?, F_DisplayFormat = ?, F_FooterValue = ?, F_FooterType = ? "
        "where (lower(F_name) = lower(?) and lower(F_FieldName) = lower(?))");
    const QList<GridColumn> columns = grid->columns();
    QList<SqlPart> steps;
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn &c = columns.at(i);
        const int footer = c.footerType == FooterKind::StaticText ? 1
                           : c.footerType == FooterKind::Sum      ? 2
                                                                  : 0;
        // F_Order takes the column's position i, so the grid's current order is what a later load
        // sorts by; the alignment comes from the grid rather than from the column's own field.
        steps << SqlPart().add(sql, {c.caption, c.width, c.readOnly ? 1 : 0, c.visible ? 1 : 0, i,
                                     grid->columnAlignment(i), c.displayFormat, c.footerValue, footer,
                                     gridName, c.field.trimmed()});
    }
    // every column or none
    const DbError failed = Db::execInTransaction(steps);
    // The transaction makes a failure in any column's update save none of them.
    if (failed.isError()) {
        ShowDbError(kOpFailed, failed);
        return false;
    }
    return true;
}

bool SelectGridColumns(DBGridEh *grid) {
    // A null grid gives false without opening the chooser.
    return grid && TFrmDispFieldXZ::ChooseColumns(grid);
}

QString GetColumnCaption(const DBGridEh *grid, const QString &fieldName) {
    if (!grid)
        return QString();
    const int c = grid->columnOf(fieldName);
    // A field the grid does not show as a column gives an empty caption.
    return c < 0 ? QString() : grid->column(c).caption;
}
