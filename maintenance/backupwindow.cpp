#include "backupwindow.h"

#include "folderchooser.h"

#include "core/autobackup.h"
#include "core/configini.h"
#include "core/dberror.h"
#include "core/dbmaint.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/permission.h"
#include "core/prompter.h"
#include "core/session.h"
#include "core/waitcursor.h"
#include "operators/sessionload.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::function<void()> &quitProgram() {
    static std::function<void()> quit = [] { QCoreApplication::exit(0); };
    return quit;
}

const QString kCaption = QStringLiteral("系统备份及恢复");

// Creates folder when the user agrees; false (after the message) when it is not there afterwards.
bool ensureFolder(const QString &folder, const QString &failedText, QWidget *focus) {
    if (QDir(folder).exists())
        return true;
    if (ShowMess(QStringLiteral("当前目录") + folder + QStringLiteral(" 不存在，是否创建！"), MsgQuestion) !=
        MsgYes) {
        if (focus)
            focus->setFocus();
        return false;
    }
    if (!QDir().mkpath(folder)) {
        ShowMess(QStringLiteral("目录") + folder + failedText, MsgError);
        return false;
    }
    return true;
}

} // namespace

void TFrmDataBack::setQuitProgram(std::function<void()> quit) {
    quitProgram() = quit ? std::move(quit) : [] { QCoreApplication::exit(0); };
}

TFrmDataBack::TFrmDataBack(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmDataBack"));
    setWindowTitle(kCaption);

    auto *picture = new QLabel(this);
    // the theme's disk picture, or the style's own where no icon theme is installed
    picture->setPixmap(
        QIcon::fromTheme(QStringLiteral("drive-harddisk"), style()->standardIcon(QStyle::SP_DriveHDIcon))
            .pixmap(96, 96));
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    picture->setMinimumWidth(120);

    auto *pathBox = new QGroupBox(QStringLiteral("备份路径"), this);
    edtPath = new QLineEdit(pathBox);
    edtPath->setObjectName(QStringLiteral("edtPath"));
    edtPath->setMinimumWidth(300);
    btnPath = new QToolButton(pathBox);
    btnPath->setText(QStringLiteral("..."));
    btnPath->setIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    btnPath->setToolTip(QStringLiteral("选择文件路径"));
    auto *note = new QLabel(QStringLiteral("注意：路径指的是数据库所在机器上的目录"), pathBox);
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edtPath, 1);
    pathRow->addWidget(btnPath);
    auto *pathLayout = new QVBoxLayout(pathBox);
    pathLayout->addLayout(pathRow);
    pathLayout->addWidget(note);

    auto *autoBox = new QGroupBox(QStringLiteral("自动备份"), this);
    rgBackup = new QButtonGroup(this);
    auto *autoLayout = new QGridLayout(autoBox);
    const QStringList modes{QStringLiteral("不备份"), QStringLiteral("每次系统启动备份"),
                            QStringLiteral("每周星期一备份"), QStringLiteral("每月一号备份")};
    for (int i = 0; i < modes.size(); ++i) {
        auto *r = new QRadioButton(modes.at(i), autoBox);
        rgBackup->addButton(r, i);
        autoLayout->addWidget(r, i / 2, i % 2);
    }
    auto *keepRow = new QHBoxLayout;
    keepRow->addWidget(new QLabel(QStringLiteral("备份文件保留最近"), autoBox));
    spnKeep = new QSpinBox(autoBox);
    spnKeep->setObjectName(QStringLiteral("spnKeep"));
    spnKeep->setRange(0, 9999);
    spnKeep->setSpecialValueText(QStringLiteral("全部"));
    keepRow->addWidget(spnKeep);
    keepRow->addWidget(new QLabel(QStringLiteral("个（0 为全部保留）"), autoBox));
    keepRow->addStretch(1);
    autoLayout->addLayout(keepRow, 2, 0, 1, 2);

    btnBackup =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-save")), QStringLiteral("备份"), this);
    btnRestore =
        new QPushButton(QIcon::fromTheme(QStringLiteral("document-revert")), QStringLiteral("恢复"), this);
    btnOk = new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("确定"), this);
    btnClose =
        new QPushButton(QIcon::fromTheme(QStringLiteral("dialog-close")), QStringLiteral("关闭"), this);
    btnBackup->setAutoDefault(false);
    btnRestore->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    // what a backup does to the older ones, beside the button that makes it
    lblKeep = new QLabel(this);
    lblKeep->setObjectName(QStringLiteral("lblKeep"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnBackup);
    buttons->addWidget(lblKeep);
    buttons->addWidget(btnRestore);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);

    auto *right = new QVBoxLayout;
    right->addWidget(pathBox);
    right->addWidget(autoBox);
    right->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(right, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(buttons);

    connect(spnKeep, &QSpinBox::valueChanged, this, &TFrmDataBack::showKeep);
    connect(btnPath, &QToolButton::clicked, this, &TFrmDataBack::choosePath);
    connect(btnOk, &QPushButton::clicked, this, &TFrmDataBack::saveSettings);
    connect(btnBackup, &QPushButton::clicked, this, &TFrmDataBack::backupNow);
    connect(btnRestore, &QPushButton::clicked, this, &TFrmDataBack::restoreNow);
    enableForPermission(btnRestore, Permission::Edit, session().may(Permission::Delete));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    new DialogKeyFilter(this, nullptr);
    load();
}

void TFrmDataBack::load() {
    DbError unread;
    edtPath->setText(TdmData::backupFolder(&unread));
    if (unread.isError())
        ShowDbError(QStringLiteral("打开操作失败，请检查数据连接... "), unread);
    const int mode = configIni().readInteger(QStringLiteral("config"), QStringLiteral("ibak"), 0);
    if (QAbstractButton *b = rgBackup->button(mode >= 0 && mode <= 3 ? mode : 0))
        b->setChecked(true);
    spnKeep->setValue(DbMaint::backupsToKeep());
    showKeep();
}

void TFrmDataBack::showKeep() {
    lblKeep->setText(spnKeep->value() > 0
                         ? QStringLiteral("（保留最近 %1 个备份，更早的备份自动删除）").arg(spnKeep->value())
                         : QStringLiteral("（备份全部保留）"));
}

void TFrmDataBack::choosePath() {
    const QString chosen = TDlgSelectPath::choose(this, edtPath->text());
    if (!chosen.isEmpty() && chosen != edtPath->text())
        edtPath->setText(QDir::toNativeSeparators(chosen));
}

void TFrmDataBack::saveSettings() {
    const QString folder = edtPath->text();
    if (!ensureFolder(folder, QStringLiteral("创建失败,请检测路径是否合法!"), edtPath))
        return;
    const int mode = qMax(0, rgBackup->checkedId());
    if (!configIni().writeString(QStringLiteral("config"), QStringLiteral("ibak"), QString::number(mode)) ||
        !DbMaint::setBackupsToKeep(spnKeep->value())) {
        ShowMess(QStringLiteral("无法写入配置文件 config.ini，设置没有保存。"), MsgError);
        return;
    }
    if (const Db::Result r = TdmData::saveBackupFolder(folder); !r.ok) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), r.error);
        return;
    }
    ShowMess(QStringLiteral("当前软件设置更改成功！"), MsgInfo);
}

void TFrmDataBack::backupNow() {
    const QString folder = edtPath->text().trimmed();
    if (folder.isEmpty()) {
        ShowMess(QStringLiteral("请先选择备份路径！"), MsgWarning);
        edtPath->setFocus();
        return;
    }
    if (!ensureFolder(folder, QStringLiteral(" 创建失败,请检测路径是否合法!"), nullptr))
        return;
    const QString file = QDir(folder).absoluteFilePath(DbMaint::backupFileName(QDate::currentDate()));
    if (QFileInfo::exists(file) && ShowMess(QStringLiteral("备份文件 \"") + QDir::toNativeSeparators(file) +
                                                QStringLiteral("\" 已经存在，\n真的要复盖当前备份吗？"),
                                            MsgQuestion) != MsgYes)
        return;
    QString error;
    const bool ok = TdmData::WithProgressWindow(
        QStringLiteral("正在备份数据库，请稍候..."), this,
        [&](const std::function<void()> &waiting) { return DbMaint::backup(file, &error, waiting); });
    if (!ok) {
        ShowMess(QStringLiteral("数据备份失败！\n") + error, MsgError);
        return;
    }
    const QStringList removed = DbMaint::pruneBackups(QDir(folder).absolutePath(), spnKeep->value());
    if (ShowMess(QStringLiteral("是否需要压缩当前数据库！"), MsgQuestion) == MsgYes) {
        WaitCursor wait;
        QString why;
        if (!DbMaint::compact(&why)) {
            wait.release();
            ShowMess(QStringLiteral("压缩数据库失败！\n") + why, MsgError);
        }
    }
    QString done = QStringLiteral("数据备份成功！");
    if (!removed.isEmpty()) {
        done += QStringLiteral("\n按“保留最近 %1 个”的设置，已删除 %2 个较早的备份")
                    .arg(spnKeep->value())
                    .arg(removed.size());
        done += removed.size() <= 5 ? QStringLiteral("：%1。").arg(removed.join(QStringLiteral("、")))
                                    : QStringLiteral("（%1 至 %2）。").arg(removed.first(), removed.last());
    }
    ShowMess(done, MsgInfo);
}

void TFrmDataBack::restoreNow() {
    // a restore replaces every record: it takes the rights to change and to delete as well
    if (!requirePermission(Permission::Edit) || !requirePermission(Permission::Delete))
        return;
    QString password;
    // the operator confirms who he is with his own login password
    if (!prompter().inputPassword(this, QStringLiteral("密码提示"),
                                  QStringLiteral("请输入您的登录密码（恢复数据要确认操作员本人）："),
                                  &password))
        return;
    if (checkLogin(session().CurOperCode, password) != LoginVerdict::Ok) {
        ShowMess(QStringLiteral("对不起，登录密码错误，你没有恢复数据的权限！"), MsgError);
        return;
    }
    btnRestore->setEnabled(false);
    setWindowTitle(QStringLiteral("正在恢复数据...."));
    const QString file =
        prompter().openFileName(this, QStringLiteral("选择备份文件"), edtPath->text().trimmed(),
                                QStringLiteral("备份文件 (*.back);;所有文件 (*)"));
    bool quit = false;
    if (!file.isEmpty()) {
        QString problem;
        if (DbMaint::checkBackup(file, &problem) != DbMaint::BackupCheck::Ok) {
            ShowMess(QStringLiteral("恢复失败！\n") + problem, MsgError);
        } else if (ShowMess(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"),
                            MsgQuestion) == MsgYes) {
            WaitCursor wait;
            QString kept;
            const DbMaint::Restore r = DbMaint::restore(file, edtPath->text().trimmed(), &kept, &problem);
            wait.release();
            switch (r) {
            case DbMaint::Restore::Done:
                quit = ShowMess(QStringLiteral("数据恢复成功,重新启动当前程序吗？"), MsgQuestion,
                                QStringLiteral("恢复前的数据库已保存为 %1，恢复这个文件即可撤销本次恢复。")
                                    .arg(QDir::toNativeSeparators(kept))) == MsgYes;
                break;
            case DbMaint::Restore::NotReopened:
                ShowMess(QStringLiteral("恢复失败,数据文件已破坏，请联系技术人员处理..."), MsgError, problem);
                break;
            case DbMaint::Restore::InUse:
                ShowMess(QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"), MsgWarning);
                ShowMess(QStringLiteral("恢复失败！"), MsgError);
                break;
            default:
                ShowMess(QStringLiteral("恢复失败！\n") + problem, MsgError);
                break;
            }
        }
    }
    btnRestore->setEnabled(true);
    setWindowTitle(QStringLiteral("数据备份及恢复"));
    if (quit) {
        reject();
        quitProgram()();
    }
}
