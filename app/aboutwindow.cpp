/*
 * Builds a fixed about dialog with a 64-pixel theme icon on the left and, on the right, the bold
 * title with its version, a short description and a pointer to the help menu. A single OK button
 * below accepts the dialog.
 */
#include "aboutwindow.h"

#include "appinfo.h"
#include "core/windowplacement.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于我们"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("system-users")).pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    m_title = new QLabel(AppTitle + AppVersion, this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont f = m_title->font();
    // The title is enlarged relative to the label's default font, so a 10 pt font becomes 14 pt
    // and the title stands apart from the wrapped text below it.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    m_title->setFont(f);

    auto *text = new QLabel(
        QStringLiteral("为计件、计时制生产企业的人事部门和工资核算人员提供员工档案、生产计件与计时记录、"
                       "应扣应发项目、月度工资表、工资条、各类统计报表和零币发放等功能。"),
        this);
    text->setWordWrap(true);

    auto *help = new QLabel(QStringLiteral("使用说明见菜单“辅助功能 → 软件帮助”。"), this);
    help->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *right = new QVBoxLayout;
    right->addWidget(m_title);
    right->addSpacing(8);
    right->addWidget(text);
    right->addWidget(help);
    right->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    // Stretch factor 1 gives the text column all the spare width, so the icon column keeps only
    // its pixmap's width.
    top->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);

    resize(460, 220);
    DispFormPos(this, PlaceDialog);
}
