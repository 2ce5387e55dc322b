#include "insuranceeditor.h"

#include "employeeboxes.h"

#include "core/datetickedit.h"
#include "core/emptydate.h"
#include "core/messages.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QStringList kWritten{QStringLiteral("F_yangbaoCode"), QStringLiteral("F_yibaoCode"),
                           QStringLiteral("F_bxBeginDate"), QStringLiteral("F_bxEndDate"),
                           QStringLiteral("F_bxMem")};

} // namespace

TDLGempBX::TDLGempBX(QWidget *parent) : TEditDialog(QStringLiteral("员工保险管理"), parent) {
    setObjectName(QStringLiteral("TDLGempBX"));
    auto *g = new QGridLayout(body());
    edtCode = empparts::shownBox("edtCode", body());
    edtName = empparts::shownBox("edtName", body());
    edtDept = empparts::shownBox("edtDept", body());
    edtSFZcode = empparts::shownBox("edtSFZcode", body());
    edtDAcode = empparts::shownBox("edtDAcode", body());
    edtBeginDate = empparts::shownBox("edtBeginDate", body());
    edtYangBaoCode = new QLineEdit(body());
    edtYangBaoCode->setObjectName(QStringLiteral("edtYangBaoCode"));
    edtYibaoCode = new QLineEdit(body());
    edtYibaoCode->setObjectName(QStringLiteral("edtYibaoCode"));
    dtpBXbeginDate = new TDateTickEdit(body());
    dtpBXbeginDate->setObjectName(QStringLiteral("dtpBXbeginDate"));
    dtpBXEndDate = new TDateTickEdit(body());
    dtpBXEndDate->setObjectName(QStringLiteral("dtpBXEndDate"));
    edtBXmem = new QPlainTextEdit(body());
    edtBXmem->setObjectName(QStringLiteral("edtBXmem"));
    edtBXmem->setTabChangesFocus(true);
    edtBXmem->setFixedHeight(70);

    const QList<QPair<QString, QWidget *>> cells{
        {QStringLiteral("员工编号："), edtCode},
        {QStringLiteral("员工名称："), edtName},
        {QStringLiteral("部    门："), edtDept},
        {QStringLiteral("进厂日期："), edtBeginDate},
        {QStringLiteral("身份证号："), edtSFZcode},
        {QStringLiteral("档 案 号："), edtDAcode},
        {QStringLiteral("养保卡号："), edtYangBaoCode},
        {QStringLiteral("医保卡号："), edtYibaoCode},
        {QStringLiteral("保险开始日期："), dtpBXbeginDate},
        {QStringLiteral("保险截止日期："), dtpBXEndDate},
    };
    for (int i = 0; i < cells.size(); ++i) {
        auto *l = new QLabel(cells.at(i).first, body());
        l->setBuddy(cells.at(i).second);
        g->addWidget(l, i / 2, (i % 2) * 2, Qt::AlignRight);
        g->addWidget(cells.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    auto *memLabel = new QLabel(QStringLiteral("备    注："), body());
    memLabel->setBuddy(edtBXmem);
    g->addWidget(memLabel, 5, 0, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(edtBXmem, 5, 1, 1, 3);
    resize(520, 300);
}

void TDLGempBX::focusFirstField() {
    edtYangBaoCode->setFocus(Qt::OtherFocusReason);
}

void TDLGempBX::loadRecord(qint64 id) {
    empstore::Employee e;
    if (!empstore::load(id, &e)) {
        ShowMess(QStringLiteral("读取员工资料失败，请检查数据连接！"), MsgError);
        return;
    }
    m_asRead = empparts::part(e, kWritten);
    edtCode->setText(e.text(QStringLiteral("F_code")));
    edtName->setText(e.text(QStringLiteral("F_name")));
    edtDept->setText(e.text(QStringLiteral("F_dept")));
    edtSFZcode->setText(e.text(QStringLiteral("F_SFZcode")));
    edtDAcode->setText(e.text(QStringLiteral("F_DAcode")));
    edtBeginDate->setText(empparts::shownDate(e, QStringLiteral("F_beginDate")));
    edtYangBaoCode->setText(e.text(QStringLiteral("F_yangbaoCode")));
    edtYibaoCode->setText(e.text(QStringLiteral("F_yibaoCode")));
    dtpBXbeginDate->setDate(e.date(QStringLiteral("F_bxBeginDate")));
    dtpBXEndDate->setDate(e.date(QStringLiteral("F_bxEndDate")));
    edtBXmem->setPlainText(e.text(QStringLiteral("F_bxMem")));
}

bool TDLGempBX::validate() {
    const QDate from = dtpBXbeginDate->date();
    const QDate to = dtpBXEndDate->date();
    if (from.isValid() && to.isValid() && to < from) {
        ShowMess(QStringLiteral("保险截止日期不能早于保险开始日期！"), MsgInfo);
        dtpBXEndDate->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

empstore::Employee TDLGempBX::formValues() const {
    empstore::Employee e;
    e.setId(currentId());
    e.set(QStringLiteral("F_yangbaoCode"), edtYangBaoCode->text().trimmed());
    e.set(QStringLiteral("F_yibaoCode"), edtYibaoCode->text().trimmed());
    e.set(QStringLiteral("F_bxBeginDate"), EmptyDate::toStored(dtpBXbeginDate->date()));
    e.set(QStringLiteral("F_bxEndDate"), EmptyDate::toStored(dtpBXEndDate->date()));
    e.set(QStringLiteral("F_bxMem"), edtBXmem->toPlainText().trimmed());
    return e;
}

qint64 TDLGempBX::save(Transaction &) {
    const empstore::Employee e = formValues();
    if (!empstore::update(e, m_asRead))
        return kSaveFailed;
    m_asRead = empparts::part(e, kWritten);
    return e.id();
}
