#include "dataservices.h"

#include "chineseorder.h"
#include "dbaccess.h"
#include "dberror.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QSignalBlocker>
#include <QSqlQuery>

namespace TdmData {

namespace {

const QString kOpFailed = QStringLiteral("操作失败，请检查数据连接... ");

} // namespace

namespace {

// The first field of every row of sql, blank ones only with keepBlank, in Chinese order; false
// (after headline and the cause) when the statement fails.
bool readFirstColumn(const QString &sql, const QVariantList &binds, bool keepBlank, const QString &headline,
                     QStringList *values) {
    QSqlQuery q;
    const Db::Result r = Db::run(q, sql, binds);
    if (!r.ok) {
        ShowDbError(headline, r.error);
        return false;
    }
    QStringList found;
    while (q.next()) {
        const QString v = q.value(0).toString();
        if (keepBlank || !v.trimmed().isEmpty())
            found << v;
    }
    *values = ChineseOrder::sorted(found);
    return true;
}

// The first field of every row of sql whose trimmed text is not empty, in Chinese order; false
// (after the message) when the statement fails.
bool readNames(const QString &sql, const QVariantList &binds, QStringList *names) {
    return readFirstColumn(sql, binds, false, kOpFailed, names);
}

QStringList itemsOf(const QComboBox *combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

class ComboRefill : public QObject {
public:
    ComboRefill(QComboBox *combo, std::function<SqlPart()> statement, QStringList fixed)
        : QObject(combo), m_combo(combo), m_statement(std::move(statement)), m_fixed(std::move(fixed)) {
        setObjectName(QStringLiteral("listOnEntry")); // how tests find such a box
        combo->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        // read again when the clerk enters the box, not when its own list closes: the choice just
        // made would be lost with the old list
        if (event->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason &&
            !m_combo->view()->isVisible())
            refill();
        return false;
    }
    void refill() {
        QStringList names;
        const SqlPart q = m_statement();
        if (!q.isEmpty() && !readNames(q.sql, q.binds, &names))
            return;
        for (int i = m_fixed.size() - 1; i >= 0; --i)
            if (!names.contains(m_fixed.at(i)))
                names.prepend(m_fixed.at(i));
        if (names == itemsOf(m_combo))
            return; // the same list: the box stays as it is
        const QString text = m_combo->currentText();
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->addItems(names);
        if (m_combo->isEditable())
            m_combo->setEditText(text);
        else
            m_combo->setCurrentIndex(m_combo->findText(text));
    }

private:
    QComboBox *m_combo;
    std::function<SqlPart()> m_statement;
    QStringList m_fixed;
};

} // namespace

QStringList ColumnValues(const SqlPart &statement) {
    QStringList values;
    if (!statement.isEmpty())
        readFirstColumn(statement.sql, statement.binds, true,
                        QStringLiteral("打开操作失败，请检查数据连接... "), &values);
    return values;
}

bool FillCombo(const QString &sql, QComboBox *combo, const QVariantList &binds) {
    QStringList names;
    if (!readNames(sql, binds, &names))
        return false;
    combo->clear();
    combo->addItems(names);
    return true;
}

void FillComboOnFocus(QComboBox *combo, std::function<SqlPart()> statement, const QStringList &fixed) {
    new ComboRefill(combo, std::move(statement), fixed);
}

} // namespace TdmData
