#pragma once
#include "dbgrid.h"

#include <functional>

// Delegates for single columns of an editable DBGridEh (QAbstractItemView::setItemDelegateForColumn).
// Both change a cell only through the grid's model, as typing into the cell would, so the change
// reaches the window's write-back when the row is posted. In a read-only grid or column they do
// nothing.

// A yes/no column shown as a check box. A click on the box or Space toggles it; no text editor
// opens in the cell.
class GridCheckDelegate : public DBGridDelegate {
    Q_OBJECT
public:
    explicit GridCheckDelegate(DBGridEh *grid) : DBGridDelegate(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override {
        return nullptr;
    }
    // Where the box of a cell is drawn.
    QRect checkRect(const QStyleOptionViewItem &option) const;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

// A column whose value is edited in a dialog of the window's own: a double-click on the cell,
// F2, or a character typed on it calls open with the cell and the character typed (empty for a
// double-click or F2) instead of opening a text editor in the cell.
class GridDialogDelegate : public DBGridDelegate {
    Q_OBJECT
public:
    using Opener = std::function<void(const QModelIndex &index, const QString &typed)>;

    GridDialogDelegate(DBGridEh *grid, Opener open) : DBGridDelegate(grid), m_open(std::move(open)) {}

    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override {
        return nullptr;
    }

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    Opener m_open;
};
