#include "dataservices.h"

#include "chineseorder.h"

#include "database.h"
#include "dbaccess.h"
#include "dberror.h"
#include "dbmaint.h"
#include "messages.h"
#include "prompter.h"
#include "session.h"
#include "sqldialect.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QProgressDialog>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>
#include <memory>

namespace TdmData {

namespace {

const QString kOpFailed = QStringLiteral("操作失败，请检查数据连接... ");

QVariant lookup(const QString &sql, const QVariantList &binds) {
    const Db::Lookup l = Db::lookup(sql, binds);
    if (l.failed())
        ShowDbError(kOpFailed, l.error);
    return l.value;
}

} // namespace

void BindAll(QSqlQuery &query, const QVariantList &binds) {
    Db::bindAll(query, binds);
}

bool RunQuery(QSqlQuery &query, const QString &sql, const QVariantList &binds) {
    return Db::run(query, sql, binds).ok;
}

bool DeleteById(const QString &table, qint64 id) {
    const Db::Result r =
        Db::exec(QStringLiteral("delete from ") + table + QStringLiteral(" where F_ID = ?"), {id});
    if (!r.ok)
        ShowDbError(QStringLiteral("删除操作失败，请检查数据连接... "), r.error);
    return r.ok;
}

bool ExecSqlQuiet(const QString &sql, const QVariantList &binds, QString *error) {
    const Db::Result r = Db::exec(sql, binds);
    if (!r.ok && error)
        *error = r.error.databaseText;
    return r.ok;
}

bool ExecSql(const QString &sql, const QVariantList &binds) {
    const Db::Result r = Db::exec(sql, binds);
    if (!r.ok)
        ShowDbError(kOpFailed, r.error); // the statement goes into the details
    return r.ok;
}

QString LookupStr(const QString &sql, const QVariantList &binds) {
    return lookup(sql, binds).toString();
}

double LookupFloat(const QString &sql, const QVariantList &binds) {
    return lookup(sql, binds).toDouble();
}

int LookupInt(const QString &sql, const QVariantList &binds) {
    return lookup(sql, binds).toInt();
}

bool OpenSql(const QString &sql, QSqlQuery &query, const QVariantList &binds) {
    const Db::Result r = Db::run(query, sql, binds);
    if (!r.ok)
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), r.error);
    return r.ok;
}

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

bool HasRight(const QString &actionCode) {
    return LookupInt(QStringLiteral("select F_ID from PartLimit where (F_PartCode = ?) and (F_LmtCode = ?)"),
                     {session().CurPartCode, actionCode}) > 0;
}

namespace {

QTreeWidgetItem *makeNode(int level, const QString &code, const QString &name, const QString &likecode) {
    auto *item = new QTreeWidgetItem(QStringList{name});
    item->setData(0, NodeLevelRole, level);
    item->setData(0, NodeCodeRole, code);
    item->setData(0, NodeNameRole, name);
    item->setData(0, NodeLikeCodeRole, likecode);
    return item;
}

int levelOf(const QTreeWidgetItem *item) {
    return item->data(0, NodeLevelRole).toInt();
}

} // namespace

void LoadTreeCodes(QTreeWidget *tree, const QString &rootCaption, const QString &kind) {
    tree->clear();
    QTreeWidgetItem *root = makeNode(0, QStringLiteral("000"), rootCaption, QStringLiteral("\\\\"));
    tree->addTopLevelItem(root);
    root->setExpanded(true);
    QSqlQuery q;
    const Db::Result r = Db::run(
        q, QStringLiteral("select F_code,F_name,F_likecode from t_treecode where F_flag = ? order by F_code"),
        {kind});
    if (!r.ok) {
        ShowDbError(kOpFailed, r.error);
        return;
    }
    QTreeWidgetItem *last = root;
    while (q.next()) {
        const QString code = q.value(0).toString();
        const int len = code.size();
        QTreeWidgetItem *node = makeNode(len, code, q.value(1).toString(), q.value(2).toString());
        // climb to the nearest node that is shorter than this code: that is its parent
        QTreeWidgetItem *parent = last;
        while (parent != root && levelOf(parent) >= len)
            parent = parent->parent();
        parent->addChild(node);
        if (parent == root)
            node->setExpanded(true);
        last = node;
    }
    root->setExpanded(true);
}

QString GetTreePath(const QTreeWidgetItem *node, int mode) {
    const QTreeWidgetItem *start = mode == 1 ? node : (node ? node->parent() : nullptr);
    QString path;
    for (const QTreeWidgetItem *n = start; n && n->parent(); n = n->parent())
        path.prepend(QLatin1Char('\\') + n->data(0, NodeNameRole).toString());
    return QLatin1Char('\\') + path;
}

QString NextTreeCode(const QString &code, const QString &kind, int mode) {
    QString prefix = mode == 1 ? code.left(qMax(0, code.size() - 3)) : code;
    const SqlDialect &d = Database::dialect();
    QString top =
        LookupStr(QStringLiteral("select max(F_code) from t_treecode where substr(F_code, 1, ?) = ? "
                                 "and F_flag = ? and %1 <= ?")
                      .arg(d.length(QStringLiteral("F_code"))),
                  {prefix.size(), prefix, kind, prefix.size() + 3});
    if (mode == 1) {
        if (top.size() > code.size())
            top = top.left(code.size());
    } else if (top.size() == code.size()) {
        top += QStringLiteral("000");
    }
    QString suffix;
    if (top.size() < 3) {
        prefix.clear();
    } else {
        prefix = top.left(top.size() - 3);
        suffix = top.right(3);
    }
    if (!suffix.isEmpty()) {
        bool ok = false;
        const int n = suffix.toInt(&ok);
        if (!ok || n >= 999) {
            ShowMess(QStringLiteral("同一级最多只能有999个节点！"), MsgWarning);
            return QString();
        }
        suffix = QStringLiteral("%1").arg(n + 1, 3, 10, QLatin1Char('0'));
    } else {
        suffix = QStringLiteral("001"); // prefix is empty here in both modes
    }
    return prefix + suffix;
}

} // namespace TdmData
