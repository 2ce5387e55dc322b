#pragma once
#include "core/database.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The form "连接网络数据库": the embedded database file, or a database server (address, port,
// database, user, password) with a "测试连接" button. As the target of a copy it shows the
// server side only. The password lives in the form and in the settings it returns; nothing here
// writes it anywhere.
class TDlgConnect : public QDialog {
    Q_OBJECT
public:
    enum Mode {
        Recovery,  // start-up could not open the database: the file or a server
        CopyTarget // the server database that the embedded file is copied into
    };
    explicit TDlgConnect(Mode mode, QWidget *parent = nullptr);

    // The folder the file dialog behind "浏览…" starts in.
    void setProgramDir(const QString &dir) { m_programDir = dir; }
    void setFileName(const QString &file);
    void setServer(const Database::ServerSettings &settings);
    // Chooses the server side (true) or the file side.
    void chooseServer(bool server);
    // Puts the cursor in the password box and says that the server wants a password.
    void askForPassword();

    bool serverChosen() const;
    QString fileName() const;
    // The settings as typed (address, database and user trimmed; the password exactly as typed).
    Database::ServerSettings server() const;

public slots:
    void accept() override;
    // Tries the typed settings on a connection of their own and shows what came of it.
    void testConnection();

private:
    void browse();
    // Says what is missing from the server side; empty when it is complete.
    QString missingServerField();
    void setResult(const QString &text, bool ok);

    Mode m_mode;
    QString m_programDir;
    QRadioButton *m_rbFile = nullptr;
    QRadioButton *m_rbServer = nullptr;
    QLineEdit *m_edFile = nullptr;
    QPushButton *m_btnBrowse = nullptr;
    QLineEdit *m_edHost = nullptr;
    QSpinBox *m_spPort = nullptr;
    QLineEdit *m_edDatabase = nullptr;
    QLineEdit *m_edUser = nullptr;
    QLineEdit *m_edPassword = nullptr;
    QLabel *m_lbPasswordHint = nullptr;
    QPushButton *m_btnTest = nullptr;
    QLabel *m_lbResult = nullptr;
};
