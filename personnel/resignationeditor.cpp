/*
 * Implements the resignation dialog on top of TEditDialog. The constructor lays out the employee's
 * read-only boxes and the four editable leaving fields. loadRecord fills the boxes, keeps a copy
 * of the four written columns as read and keeps the hire date. validate compares the leaving date
 * with that hire date. save builds a partial employee record through formValues and passes it,
 * with the copy as read, to empstore::update.
 */
#include "resignationeditor.h"

#include "employeeboxes.h"

#include "core/datetickedit.h"
#include "core/emptydate.h"
#include "core/messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The only columns the dialog writes. The same list picks them out of the loaded record and out of
// each record saved, so the copy as read always covers exactly these four.
const QStringList kWritten{QStringLiteral("F_LZtype"), QStringLiteral("F_LZdate"), QStringLiteral("F_LZmem"),
                           QStringLiteral("F_DAcode")};

} // namespace

TDLGempLZ::TDLGempLZ(QWidget *parent) : TEditDialog(QStringLiteral("员工离职管理"), parent) {
    setObjectName(QStringLiteral("TDLGempLZ"));
    auto *g = new QGridLayout(body());
    edtCode = empparts::shownBox("edtCode", body());
    edtName = empparts::shownBox("edtName", body());
    edtDept = empparts::shownBox("edtDept", body());
    edtBeginDate = empparts::shownBox("edtBeginDate", body());
    cbbLZtype = new QComboBox(body());
    cbbLZtype->setObjectName(QStringLiteral("cbbLZtype"));
    cbbLZtype->setEditable(true);
    cbbLZtype->setInsertPolicy(QComboBox::NoInsert);
    cbbLZtype->addItems({QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")});
    dtpLZdate = new TDateTickEdit(body());
    dtpLZdate->setObjectName(QStringLiteral("dtpLZdate"));
    edtDAcode = new QLineEdit(body());
    edtDAcode->setObjectName(QStringLiteral("edtDAcode"));
    edtLZmem = new QPlainTextEdit(body());
    edtLZmem->setObjectName(QStringLiteral("edtLZmem"));
    edtLZmem->setTabChangesFocus(true);
    edtLZmem->setFixedHeight(70);

    const QList<QPair<QString, QWidget *>> cells{
        {QStringLiteral("员工编号："), edtCode},   {QStringLiteral("员工名称："), edtName},
        {QStringLiteral("部    门："), edtDept},   {QStringLiteral("录用日期："), edtBeginDate},
        {QStringLiteral("离职方式："), cbbLZtype}, {QStringLiteral("离职日期："), dtpLZdate},
        {QStringLiteral("档 案 号："), edtDAcode},
    };
    // Places the pairs two to a row: pair i goes in row i / 2, its label in column (i % 2) * 2 and
    // its box one column to the right. For example, 档 案 号 (i = 6) lands in row 3, with its label
    // in column 0 and its box in column 1. That leaves columns 2 and 3 of row 3 empty, and the
    // remark takes row 4.
    for (int i = 0; i < cells.size(); ++i) {
        auto *l = new QLabel(cells.at(i).first, body());
        l->setBuddy(cells.at(i).second);
        g->addWidget(l, i / 2, (i % 2) * 2, Qt::AlignRight);
        g->addWidget(cells.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    auto *memLabel = new QLabel(QStringLiteral("离职说明："), body());
    memLabel->setBuddy(edtLZmem);
    g->addWidget(memLabel, 4, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(edtLZmem, 4, 1, 1, 3);
    resize(500, 260);
}

void TDLGempLZ::focusFirstField() {
    cbbLZtype->setFocus(Qt::OtherFocusReason);
}

void TDLGempLZ::loadRecord(qint64 id) {
    empstore::Employee e;
    if (!empstore::load(id, &e)) {
        ShowMess(QStringLiteral("读取员工资料失败，请检查数据连接！"), MsgError);
        return;
    }
    // Kept for save, which passes it to empstore::update as the state the edits started from.
    m_asRead = empparts::part(e, kWritten);
    m_beginDate = e.date(QStringLiteral("F_beginDate"));
    edtCode->setText(e.text(QStringLiteral("F_code")));
    edtName->setText(e.text(QStringLiteral("F_name")));
    edtDept->setText(e.text(QStringLiteral("F_dept")));
    edtBeginDate->setText(empparts::shownDate(e, QStringLiteral("F_beginDate")));
    cbbLZtype->setEditText(e.text(QStringLiteral("F_LZtype")));
    dtpLZdate->setDate(e.date(QStringLiteral("F_LZdate")));
    edtLZmem->setPlainText(e.text(QStringLiteral("F_LZmem")));
    edtDAcode->setText(e.text(QStringLiteral("F_DAcode")));
}

bool TDLGempLZ::validate() {
    const QDate left = dtpLZdate->date();
    // Checks only when both dates exist. An invalid leaving date, or a hire date that EmptyDate
    // treats as empty, passes without comparison.
    if (left.isValid() && !EmptyDate::isEmpty(m_beginDate) && left < m_beginDate) {
        ShowMess(QStringLiteral("离职日期不能早于录用日期（%1）！")
                     .arg(m_beginDate.toString(QString::fromLatin1(EmptyDate::kFormat))),
                 MsgInfo);
        dtpLZdate->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

empstore::Employee TDLGempLZ::formValues() const {
    empstore::Employee e;
    e.setId(currentId());
    // The type is stored as typed or chosen, untrimmed. The remark and the archive number are
    // trimmed.
    e.set(QStringLiteral("F_LZtype"), cbbLZtype->currentText());
    // Converted through EmptyDate, so an unset leaving date is stored in the form EmptyDate uses
    // for empty dates.
    e.set(QStringLiteral("F_LZdate"), EmptyDate::toStored(dtpLZdate->date()));
    e.set(QStringLiteral("F_LZmem"), edtLZmem->toPlainText().trimmed());
    e.set(QStringLiteral("F_DAcode"), edtDAcode->text().trimmed());
    return e;
}

qint64 TDLGempLZ::save(Transaction &) {
    const empstore::Employee e = formValues();
    if (!empstore::update(e, m_asRead))
        return kSaveFailed;
    // After a successful write the written values become the new copy as read. A second 确定 in the
    // same dialog then compares against this dialog's own last write.
    m_asRead = empparts::part(e, kWritten);
    return e.id();
}
