/*
 * Builds the modal form that either picks a local database file or collects the settings of a
 * PostgreSQL server, and checks the chosen side before it closes. The constructor lays out both
 * sides; in CopyTarget mode it hides the file side and both radio buttons and checks the server
 * button. Typing in a side's fields, or changing the port, checks that side's radio button, so
 * serverChosen() follows the side the user last worked on. Callers fill the form with
 * setProgramDir, setFileName and setServer, run the dialog, then read serverChosen(), fileName()
 * and server(). accept() and testConnection() share missingServerField() for the check of the
 * required fields.
 */
#include "connectdialog.h"

#include "core/messages.h"
#include "core/prompter.h"
#include "core/waitcursor.h"
#include "core/windowplacement.h"
#include "serverform.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A line edit with an object name for the tests and the keyboard.
QLineEdit *lineEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// Space on the left that sets a side's fields under its radio button.
constexpr int kIndent = 22;

} // namespace

TDlgConnect::TDlgConnect(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode) {
    setWindowTitle(mode == Recovery ? QStringLiteral("连接网络数据库")
                                    : QStringLiteral("复制到数据库服务器"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    auto *intro =
        new QLabel(mode == Recovery
                       ? QStringLiteral("请选择本机的数据库文件，或填写数据库服务器的设置。")
                       : QStringLiteral("把本机数据库文件中的全部数据复制到数据库服务器上的一个空数据库中。"),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    layout->addSpacing(4);

    // the embedded file
    auto *fileSide = new QWidget(this);
    fileSide->setObjectName(QStringLiteral("fileSide"));
    m_rbFile = new QRadioButton(QStringLiteral("本机数据库文件"), this);
    m_rbFile->setObjectName(QStringLiteral("rbFile"));
    m_edFile = lineEdit(fileSide, "edFile");
    m_edFile->setPlaceholderText(QStringLiteral("数据库文件 DodEdazod.mdb 的位置"));
    m_edFile->setMinimumWidth(300);
    m_btnBrowse = new QPushButton(QStringLiteral("浏览…"), fileSide);
    m_btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    // With auto-default off, Enter pressed in a field goes to the default button of the button box
    // and not to 浏览….
    m_btnBrowse->setAutoDefault(false);
    auto *fileRow = new QHBoxLayout(fileSide);
    fileRow->setContentsMargins(kIndent, 0, 0, 0);
    fileRow->addWidget(m_edFile, 1);
    fileRow->addWidget(m_btnBrowse);

    // the server
    m_rbServer = new QRadioButton(QStringLiteral("数据库服务器（PostgreSQL）"), this);
    m_rbServer->setObjectName(QStringLiteral("rbServer"));
    auto *serverSide = new QWidget(this);
    serverSide->setObjectName(QStringLiteral("serverSide"));
    m_edHost = lineEdit(serverSide, "edHost");
    m_spPort = new QSpinBox(serverSide);
    m_spPort->setObjectName(QStringLiteral("spPort"));
    // 1 to 65535 is the full TCP port range, and 5432 is the usual PostgreSQL port; the arrows are
    // hidden so the box reads as a plain number field.
    m_spPort->setRange(1, 65535);
    m_spPort->setValue(5432);
    m_spPort->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_spPort->setMinimumWidth(70);
    m_edDatabase = lineEdit(serverSide, "edDatabase");
    m_edUser = lineEdit(serverSide, "edUser");
    m_edPassword = lineEdit(serverSide, "edPassword");
    m_edPassword->setEchoMode(QLineEdit::Password);
    m_lbPasswordHint =
        new QLabel(QStringLiteral("留空时使用 ~/.pgpass 中的密码。密码不写入 config.ini。"), serverSide);
    m_lbPasswordHint->setObjectName(QStringLiteral("lbPasswordHint"));
    m_lbPasswordHint->setWordWrap(true);
    m_lbPasswordHint->setStyleSheet(QStringLiteral("color: #666666;"));
    m_btnTest = new QPushButton(QStringLiteral("测试连接"), serverSide);
    m_btnTest->setObjectName(QStringLiteral("btnTest"));
    m_btnTest->setAutoDefault(false);
    m_lbResult = new QLabel(serverSide);
    m_lbResult->setObjectName(QStringLiteral("lbResult"));
    m_lbResult->setWordWrap(true);
    m_lbResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for three lines of text is reserved, so a multi-line result does not make the form grow
    // after the first test.
    m_lbResult->setMinimumHeight(m_lbResult->fontMetrics().height() * 3);
    m_lbResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *hostRow = new QHBoxLayout;
    hostRow->addWidget(m_edHost, 1);
    hostRow->addSpacing(8);
    hostRow->addWidget(new QLabel(QStringLiteral("端口："), serverSide));
    hostRow->addWidget(m_spPort);
    auto *form = new QFormLayout(serverSide);
    // The fields are indented only in Recovery mode, where they sit under the server radio button;
    // in CopyTarget mode that button is hidden.
    form->setContentsMargins(mode == Recovery ? kIndent : 0, 0, 0, 0);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("服务器地址："), hostRow);
    form->addRow(QStringLiteral("数据库名称："), m_edDatabase);
    form->addRow(QStringLiteral("用户名："), m_edUser);
    form->addRow(QStringLiteral("密码："), m_edPassword);
    form->addRow(QString(), m_lbPasswordHint);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_btnTest, 0, Qt::AlignTop);
    testRow->addWidget(m_lbResult, 1);
    form->addRow(QString(), testRow);

    if (mode == Recovery) {
        layout->addWidget(m_rbFile);
        layout->addWidget(fileSide);
        layout->addSpacing(8);
        layout->addWidget(m_rbServer);
    } else {
        // a copy goes to a server only
        m_rbFile->hide();
        m_rbServer->hide();
        fileSide->hide();
        // Checked although hidden, so serverChosen() is true and accept() checks the server
        // fields.
        m_rbServer->setChecked(true);
    }
    layout->addWidget(serverSide);
    layout->addStretch();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)
        ->setText(mode == Recovery ? QStringLiteral("连接") : QStringLiteral("复制"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TDlgConnect::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // working on a side chooses it
    connect(m_btnBrowse, &QPushButton::clicked, this, &TDlgConnect::browse);
    // textEdited fires only on user edits and not on setText, so setFileName and browse never
    // choose a side through this connection.
    connect(m_edFile, &QLineEdit::textEdited, this, [this] { m_rbFile->setChecked(true); });
    for (QLineEdit *e : {m_edHost, m_edDatabase, m_edUser, m_edPassword})
        connect(e, &QLineEdit::textEdited, this, [this] { m_rbServer->setChecked(true); });
    // valueChanged fires on programmatic changes too, which is why setServer blocks this box's
    // signals while it fills the form.
    connect(m_spPort, &QSpinBox::valueChanged, this, [this] { m_rbServer->setChecked(true); });
    connect(m_btnTest, &QPushButton::clicked, this, &TDlgConnect::testConnection);

    // Fills the server side from a default ServerSettings without choosing a side; in Recovery
    // mode the file side is then chosen and 浏览… gets the focus.
    setServer(Database::ServerSettings());
    if (mode == Recovery)
        chooseServer(false);
    // The width is fixed at 520 and the height comes from the layout's size hint, before
    // DispFormPos places the form.
    resize(520, sizeHint().height());
    DispFormPos(this, PlaceDialog);
}

void TDlgConnect::setFileName(const QString &file) {
    m_edFile->setText(file);
}

void TDlgConnect::setServer(const Database::ServerSettings &s) {
    m_edHost->setText(s.host);
    // The blocker lasts until the end of this method; the line edits need none because setText
    // does not emit textEdited.
    const QSignalBlocker block(m_spPort); // filling the form chooses no side
    m_spPort->setValue(s.port);
    m_edDatabase->setText(s.database);
    m_edUser->setText(s.user);
    m_edPassword->setText(s.password);
}

// The file side focuses 浏览…. The server side focuses the first of address, database and user that
// is blank after trimming, or the database box when all three are filled; for example, with only
// the address filled, the database box gets the focus.
void TDlgConnect::chooseServer(bool server) {
    (server ? m_rbServer : m_rbFile)->setChecked(true);
    if (!server) {
        m_btnBrowse->setFocus();
        return;
    }
    for (QLineEdit *e : {m_edHost, m_edDatabase, m_edUser})
        if (e->text().trimmed().isEmpty()) {
            e->setFocus();
            return;
        }
    m_edDatabase->setFocus();
}

void TDlgConnect::askForPassword() {
    chooseServer(true);
    // The hint turns red with a new text; nothing in this form puts the grey default text back.
    m_lbPasswordHint->setText(
        QStringLiteral("服务器要求输入密码。密码只在本次运行中使用，不写入 config.ini。"));
    m_lbPasswordHint->setStyleSheet(QStringLiteral("color: #b3261e;"));
    m_edPassword->setFocus();
}

bool TDlgConnect::serverChosen() const {
    return m_rbServer->isChecked();
}

QString TDlgConnect::fileName() const {
    return m_edFile->text().trimmed();
}

Database::ServerSettings TDlgConnect::server() const {
    Database::ServerSettings s;
    s.host = m_edHost->text().trimmed();
    s.port = m_spPort->value();
    s.database = m_edDatabase->text().trimmed();
    s.user = m_edUser->text().trimmed();
    s.password = m_edPassword->text();
    return s;
}

void TDlgConnect::browse() {
    // An empty result leaves the field and the chosen side as they were.
    const QString file = prompter().openFileName(this, QStringLiteral("连接网络数据库"), m_programDir,
                                                 QStringLiteral("Access数据库 (*.mdb *.MDB)"));
    if (file.isEmpty())
        return;
    m_edFile->setText(file);
    // setText does not emit textEdited, so the file side must be chosen here explicitly.
    m_rbFile->setChecked(true);
}

// Checks address, database and user in that order, with whitespace-only text counting as empty,
// focuses the first gap and names it in the message. The port needs no check because the spin box
// keeps it in range, and the password may stay blank.
QString TDlgConnect::missingServerField() {
    const struct {
        QLineEdit *edit;
        const char *what;
    } required[] = {{m_edHost, "服务器地址"}, {m_edDatabase, "数据库名称"}, {m_edUser, "用户名"}};
    for (const auto &r : required)
        if (r.edit->text().trimmed().isEmpty()) {
            r.edit->setFocus();
            return QStringLiteral("请填写%1。").arg(QString::fromUtf8(r.what));
        }
    return QString();
}

void TDlgConnect::setResult(const QString &text, bool ok) {
    // Green for success and red for failure; the same colour pair is used for the progress text,
    // which passes ok as true.
    m_lbResult->setStyleSheet(ok ? QStringLiteral("color: #1a7f37;") : QStringLiteral("color: #b3261e;"));
    m_lbResult->setText(text);
}

void TDlgConnect::testConnection() {
    // Testing always chooses the server side, even when the fields are incomplete.
    m_rbServer->setChecked(true);
    const QString missing = missingServerField();
    if (!missing.isEmpty()) {
        setResult(missing, false);
        return;
    }
    setResult(QStringLiteral("正在连接 ……"), true);
    // The repaint draws the progress text at once, because the test below runs to completion on
    // this thread before the method returns.
    m_lbResult->repaint();
    WaitCursor wait;
    const ServerForm::TestResult r = ServerForm::testConnection(
        server(), m_mode == Recovery ? ServerForm::Purpose::Connect : ServerForm::Purpose::CopyTarget);
    setResult(r.text, r.ok);
}

void TDlgConnect::accept() {
    // The file side needs only a non-blank name, and whether the file exists is not checked here.
    // The server side needs the three required fields. On a gap the form stays open with a warning
    // and the focus on the field to fix.
    if (!serverChosen()) {
        if (fileName().isEmpty()) {
            ShowMess(QStringLiteral("请选择数据库文件。"), MsgWarning);
            m_btnBrowse->setFocus();
            return;
        }
    } else {
        const QString missing = missingServerField();
        if (!missing.isEmpty()) {
            ShowMess(missing, MsgWarning);
            return;
        }
    }
    QDialog::accept();
}
