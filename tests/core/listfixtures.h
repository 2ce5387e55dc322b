/*
 * Gives the core tests a concrete list window and edit dialog over t_code rows of the test kind,
 * plus two helpers that add and count such rows through TestSql. CodeListWindow builds its query
 * from the name filter and the orderByName flag, and counts each add, edit and delete. When
 * useDialog is set, it opens a CodeEditDialog through runEditDialog, with true for a new row and
 * false for an edit. The dialog records each id it loads and each clear, and refuses a blank name.
 * After writing its row, it can be told by its failure field to fail or to refuse, so tests can
 * drive the base classes' save and rollback handling.
 */
#pragma once
// A tiny list window and edit dialog over t_code rows of one kind, as a derived window of the
// program would write them.
#include "core/dbgrid.h"
#include "core/editdialog.h"
#include "core/listwindow.h"
#include "core/messages.h"
#include "core/transaction.h"
#include "support/testsql.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

inline const QString kTestKind = QStringLiteral("tstkind");

// Adds a t_code row of the test kind; returns its F_ID.
inline qint64 addCode(const QString &name, const QString &kind = kTestKind) {
    TestSql::exec("insert into t_code (F_type, F_Name) values (?, ?)", {kind, name});
    // Reads back max(F_ID) rather than an insert id from the driver, so the result is the new row
    // only while ids grow and nothing else inserts in between.
    return TestSql::lookupStr("select max(F_ID) from t_code").toLongLong();
}

inline int codeCount(const QString &kind = kTestKind) {
    return TestSql::lookupInt("select count(*) from t_code where F_type = ?", {kind});
}

// The code editor: a name box, a remark box that is not stored, and a way to make the save fail
// after it has written the row.
class CodeEditDialog : public TEditDialog {
public:
    // Chooses what save does after the row is written: nothing, a statement on a table that does
    // not exist, an insert of the guarded kind, or a message of its own followed by kSaveRefused.
    enum Failure { NoFailure, MissingTable, Trigger, OwnMessage };

    explicit CodeEditDialog(QWidget *parent = nullptr) : TEditDialog(QStringLiteral("代码"), parent) {
        auto *form = new QFormLayout(body());
        name = new QLineEdit(body());
        remark = new QPlainTextEdit(body());
        other = new QLineEdit(body());
        form->addRow(QStringLiteral("名称："), name);
        form->addRow(QStringLiteral("说明："), remark);
        form->addRow(QStringLiteral("其他："), other);
    }

    QLineEdit *name;
    QPlainTextEdit *remark;
    QLineEdit *other;
    Failure failure = NoFailure;
    // loaded lists every id passed to loadRecord in call order, and clears counts clearForNew
    // calls, so a test can check which path the base dialog took.
    QList<qint64> loaded;
    int clears = 0;

protected:
    void loadRecord(qint64 id) override {
        loaded << id;
        name->setText(TestSql::lookupStr("select F_Name from t_code where F_ID = ?", {id}));
    }
    void clearForNew() override {
        ++clears;
        name->clear();
        // Only name and remark are cleared; the other box keeps its text from one record to the
        // next.
        remark->clear();
    }
    bool validate() override {
        // Trimmed first, so a name of only spaces is refused as well, and focus returns to the
        // name box.
        if (name->text().trimmed().isEmpty()) {
            ShowMess(QStringLiteral("名称不能为空！"), 0);
            name->setFocus();
            return false;
        }
        return true;
    }
    qint64 save(Transaction &) override {
        // In add mode, currentId is replaced by the id insertSql returns, and a negative id means
        // the insert failed; in edit mode, the current row is updated in place. The Transaction
        // argument is not used here.
        qint64 id = currentId();
        if (isAddMode()) {
            id = insertSql("insert into t_code (F_type, F_Name) values (?, ?)",
                           {kTestKind, name->text().trimmed()});
            if (id < 0)
                return kSaveFailed;
        } else if (!execSql("update t_code set F_Name = ? where F_ID = ?", {name->text().trimmed(), id})) {
            return kSaveFailed;
        }
        // Runs only after the row was written, so each failing case leaves a written row behind
        // for the caller's transaction to take back.
        switch (failure) {
        case NoFailure:
            break;
        case MissingTable:
            if (!execSql("insert into t_no_such_table (F_x) values (?)", {1}))
                return kSaveFailed;
            break;
        case Trigger:
            // t_code_guard refuses this row
            if (!execSql("insert into t_code (F_type, F_Name) values (?, ?)",
                         {QStringLiteral("guarded"), id}))
                return kSaveFailed;
            break;
        case OwnMessage:
            // Shows its own message and returns kSaveRefused, a value distinct from kSaveFailed,
            // although the row is already written.
            ShowMess(QStringLiteral("编号重复！"), 2);
            return kSaveRefused;
        }
        return id;
    }
};

// The code list: t_code rows of the test kind, a name filter and a 查询 button.
class CodeListWindow : public TListWindow {
public:
    explicit CodeListWindow(QWidget *parent = nullptr) : TListWindow(QStringLiteral("代码管理"), parent) {
        grid()->addColumn({"F_type", "类型"});
        grid()->addColumn({"F_Name", "名称"});
        auto *row = new QHBoxLayout(filterArea());
        nameFilter = new QLineEdit(filterArea());
        typeFilter = new QLineEdit(filterArea());
        findButton = new QPushButton(QStringLiteral("查询"), filterArea());
        row->addWidget(nameFilter);
        row->addWidget(typeFilter);
        row->addWidget(findButton);
        // The 查询 button reruns the query that buildQuery builds from the current filter text.
        QObject::connect(findButton, &QPushButton::clicked, this, [this] { refreshList(); });
    }

    QLineEdit *nameFilter;
    QLineEdit *typeFilter;
    QPushButton *findButton;
    bool orderByName = false;
    bool useDialog = false;
    int adds = 0;
    int edits = 0;
    int deletes = 0;

protected:
    SqlPart buildQuery() const override {
        // Always restricted to the test kind. A non-empty name filter adds a contains match, so
        // typing ab binds '%ab%' to the like.
        SqlPart q{QStringLiteral("select * from t_code where F_type = ? "), {kTestKind}};
        const QString t = nameFilter->text().trimmed();
        if (!t.isEmpty())
            q.add(QStringLiteral("and F_Name like ? "), {QStringLiteral("%") + t + QStringLiteral("%")});
        // Ordered by F_ID by default, which is insertion order while ids grow; orderByName
        // switches the order to F_Name.
        q.add(orderByName ? QStringLiteral("order by F_Name") : QStringLiteral("order by F_ID"));
        return q;
    }
    QString recordTable() const override { return QStringLiteral("t_code"); }
    void addRecord() override {
        // Every call is counted. A dialog opens only when useDialog is set, so a test can check
        // the call without a modal window.
        ++adds;
        if (useDialog) {
            CodeEditDialog dlg(this);
            runEditDialog(&dlg, true);
        }
    }
    void editRecord() override {
        ++edits;
        if (useDialog) {
            CodeEditDialog dlg(this);
            runEditDialog(&dlg, false);
        }
    }
    bool deleteRecord() override {
        ++deletes;
        // Counts the call, then leaves both the delete and its result to the base class.
        return TListWindow::deleteRecord();
    }
};
