/*
 * Builds a modal dialog with one labelled text field, a tool button beside it that starts hidden,
 * and confirm and cancel buttons. Execute creates the dialog on the stack, sets its title, text
 * and button visibility, runs it, and returns the field's text only when it was accepted.
 * Confirming goes through btnOkClick, which refuses text that trims to nothing. The tool button
 * replaces the text with what codes::PickTreePath returns for it.
 */
#include "captiondialog.h"

#include "departmenttree.h"

#include "core/messages.h"
#include "core/windowplacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TDLGenterCaption::TDLGenterCaption(QWidget *parent) : QDialog(parent) {
    setModal(true);
    lblCaption = new QLabel(QStringLiteral("节点名称"));
    edtCurValue = new QLineEdit;
    edtCurValue->setObjectName(QStringLiteral("edtCurValue"));
    lblCaption->setBuddy(edtCurValue);
    sbtype = new QToolButton;
    sbtype->setObjectName(QStringLiteral("sbtype"));
    sbtype->setText(QStringLiteral("..."));
    sbtype->setIcon(QIcon::fromTheme(QStringLiteral("view-list-tree")));
    sbtype->setToolTip(QStringLiteral("从部门结构中选择"));
    sbtype->setVisible(false);

    btnOk = new QPushButton(QStringLiteral("确定"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // The confirm button is the default and the cancel button never becomes one on focus, so Enter
    // always goes through the blank check in btnOkClick.
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto *field = new QHBoxLayout;
    field->addWidget(lblCaption);
    field->addWidget(edtCurValue, 1);
    field->addWidget(sbtype);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);

    // Wired to btnOkClick rather than straight to accept, so a blank field cannot close the dialog
    // as accepted.
    connect(btnOk, &QPushButton::clicked, this, &TDLGenterCaption::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbtype, &QToolButton::clicked, this, &TDLGenterCaption::sbtypeClick);

    resize(380, sizeHint().height());
    CentreOnOwner(this);
    edtCurValue->setFocus();
}

QString TDLGenterCaption::Execute(QWidget *parent, const QString &caption, const QString &value,
                                  bool showTreeButton) {
    TDLGenterCaption dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.setCurValue(value);
    dlg.setTreeButtonVisible(showTreeButton);
    // An empty result can only mean the dialog was cancelled. An accepted text is returned as
    // typed, so it may still carry leading or trailing spaces.
    return dlg.exec() == QDialog::Accepted ? dlg.curValue() : QString();
}

QString TDLGenterCaption::curValue() const {
    return edtCurValue->text();
}

void TDLGenterCaption::setCurValue(const QString &value) {
    edtCurValue->setText(value);
    // Selected so that typing replaces the pre-filled value instead of appending to it.
    edtCurValue->selectAll();
}

void TDLGenterCaption::setTreeButtonVisible(bool visible) {
    sbtype->setVisible(visible);
}

void TDLGenterCaption::setLabelText(const QString &text) {
    lblCaption->setText(text);
}

void TDLGenterCaption::btnOkClick() {
    if (edtCurValue->text().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("部门名称不能为空！"), MsgInfo);
        edtCurValue->setFocus();
        return;
    }
    accept();
}

void TDLGenterCaption::sbtypeClick() {
    // The current text is passed in, and whatever the picker returns replaces it.
    edtCurValue->setText(codes::PickTreePath(this, edtCurValue->text()));
    edtCurValue->setFocus();
}
