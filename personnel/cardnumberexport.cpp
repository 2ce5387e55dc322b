/*
 * Runs the card-number export dialog. The clerk types a file name and picks either the rows the
 * opening window passed in or every row resignedRows() reads. exportFile() then builds the content
 * with gzcode::fileBytes under a LongTask progress, writes it into exportFolder() and opens it. A
 * bad name, a failed read or a failed write each shows a message and returns false. A cancelled
 * progress returns false with no message.
 */
#include "cardnumberexport.h"

#include "core/dberror.h"
#include "core/gridexport.h"
#include "core/longtask.h"
#include "core/messages.h"

#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

TfrmExportGZcode::TfrmExportGZcode(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExportGZcode"));
    setWindowTitle(QStringLiteral("导出员工档案卡号"));
    auto *outer = new QVBoxLayout(this);

    auto *nameRow = new QHBoxLayout;
    // The default name is the current year, month, day and hour as digits, so exports in the same
    // hour share it.
    edtFileName = new QLineEdit(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhh")), this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    auto *label = new QLabel(QStringLiteral("文件名字："), this);
    label->setBuddy(edtFileName);
    nameRow->addWidget(label);
    nameRow->addWidget(edtFileName, 1);
    nameRow->addWidget(new QLabel(QStringLiteral(".txt"), this));
    outer->addLayout(nameRow);

    auto *range = new QGroupBox(QStringLiteral("导出员工范围"), this);
    auto *rangeLayout = new QHBoxLayout(range);
    rbCurrent = new QRadioButton(QStringLiteral("当前员工卡号"), range);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    rbCurrent->setChecked(true);
    rbAll = new QRadioButton(QStringLiteral("所有员工卡号"), range);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rangeLayout->addWidget(rbCurrent);
    rangeLayout->addWidget(rbAll);
    rangeLayout->addStretch(1);
    outer->addWidget(range);

    auto *note = new QLabel(QStringLiteral("文件保存在程序所在的文件夹中，每行为员工姓名和手机号码。"), this);
    note->setStyleSheet(QStringLiteral("color: #1f4e99"));
    outer->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnExport =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-export")), QStringLiteral("导出"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose =
        new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnExport->setDefault(true);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    outer->addLayout(buttons);

    // The lambda drops exportFile()'s result, so the dialog stays open after an export.
    connect(btnExport, &QPushButton::clicked, this, [this] { exportFile(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(400, 180);
}

bool TfrmExportGZcode::exportFile() {
    const QString problem = gzcode::fileNameProblem(edtFileName->text());
    if (!problem.isEmpty()) {
        ShowMess(problem, MsgInfo);
        edtFileName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The rows set by setCurrentRows are the default; if none were set the list is empty and the
    // file holds only the byte-order mark.
    QList<gzcode::CardRow> rows = m_current;
    if (rbAll->isChecked()) {
        DbError error;
        // A failed read leaves the list unchanged, but the export stops here anyway.
        if (!gzcode::resignedRows(&rows, &error)) {
            ShowDbError(QStringLiteral("读取员工资料失败，请检查数据连接！"), error);
            return false;
        }
    }
    // Trimmed as fileNameProblem trimmed it when checking, so " a " writes "a.txt".
    const QString path =
        QDir(gzcode::exportFolder()).filePath(edtFileName->text().trimmed() + QStringLiteral(".txt"));
    const QString caption = windowTitle();
    QByteArray bytes;
    bool cancelled = false;
    {
        LongTask task(QStringLiteral("正在导出员工档案卡号..."), this);
        task.setStage(QStringLiteral("正在导出员工档案卡号..."), int(rows.size()));
        bytes = gzcode::fileBytes(
            rows,
            [&](int i) {
                setWindowTitle(QStringLiteral("导出离职员工档案卡号( %1 )").arg(i + 1));
                return task.step(i + 1);
            },
            &cancelled);
    }
    setWindowTitle(caption);
    if (cancelled)
        return false;
    QString why;
    if (!writeExportBytes(path, bytes, &why)) {
        ShowMess(QStringLiteral("导出失败，文件“%1”不能写入：%2").arg(QDir::toNativeSeparators(path), why),
                 MsgError);
        return false;
    }
    // Set only after a good write, so writtenFile() keeps the previous path when an export fails.
    m_written = path;
    // A file that no program opens still counts as exported: the message only tells where it is,
    // and true is returned.
    if (!openDocument(QUrl::fromLocalFile(path)))
        ShowMess(QStringLiteral("文件已导出到“%1”，系统中没有打开文本文件的程序。")
                     .arg(QDir::toNativeSeparators(path)),
                 MsgInfo);
    return true;
}
