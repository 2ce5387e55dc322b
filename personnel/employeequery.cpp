/*
 * Builds the modal employee query form from EmpCxQuery::textFields(), a status choice and four
 * date ranges, and turns what the form holds into an EmpCxQuery on demand. Text controls are kept
 * in a map by lower-case column, and control(), setConditionText() and query() all go through it.
 * 查询 runs query().validate() and accepts only when the dates pass. RunEmpQuery then reads the
 * query again from the closed dialog and hands back its condition without the department
 * restriction.
 */
#include "employeequery.h"

#include "core/dataservices.h"
#include "core/datetickedit.h"
#include "core/emptydate.h"
#include "core/enternavigation.h"
#include "core/messages.h"
#include "core/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using personnel::EmpCxQuery;

namespace {

const QString kDateFormat = QLatin1String(EmptyDate::kFormat);

// The text of a range end: the date when ticked, empty (an open end) when not.
QString endText(const TDateTickEdit *edit) {
    // An unticked end gives an empty text, which EmpCxQuery treats as an open end, so ticking only
    // the from end asks for that date and everything later.
    return edit->isTicked() ? edit->date().toString(kDateFormat) : QString();
}

} // namespace

TDlgEmpCX::TDlgEmpCX(QWidget *parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("员工查询对话框"));

    // the text conditions, three pairs of label and control a line
    auto *fields = new QGridLayout;
    int i = 0;
    // Fields go three to a row as label-control pairs: the fifth field (i = 4) lands on row 1,
    // with its label in column 2 and its control in column 3.
    for (const EmpCxQuery::TextField &f : EmpCxQuery::textFields()) {
        QWidget *w = nullptr;
        if (f.isCombo()) {
            auto *c = new QComboBox;
            c->setEditable(true);
            c->addItems(f.items);
            // The box starts with no item chosen and no text, because any non-blank text becomes a
            // condition.
            c->setCurrentIndex(-1);
            c->setEditText(QString());
            if (!f.codeKind.isEmpty()) {
                // the kind's names are read each time the box is entered; what was typed stays
                const QString kind = f.codeKind;
                TdmData::FillComboOnFocus(
                    c,
                    [kind] {
                        // The kind is passed as a bound value rather than written into the SQL
                        // text.
                        return SqlPart().add(
                            QStringLiteral(
                                "select distinct F_name from t_code where (F_name <> '') and F_type = ?"),
                            {kind});
                    },
                    f.items);
            }
            w = c;
        } else {
            w = new QLineEdit;
        }
        w->setObjectName(f.control);
        w->setMinimumWidth(120);
        auto *label = new QLabel(f.label);
        label->setBuddy(w);
        fields->addWidget(label, i / 3, (i % 3) * 2);
        fields->addWidget(w, i / 3, (i % 3) * 2 + 1);
        // Keyed by lower-case column, so lookups with "F_DEPT" or "f_dept" find the same control.
        m_controls.insert(f.column.toLower(), w);
        ++i;
    }
    // the department box as the operator's restriction allows
    if (auto *dept = qobject_cast<QComboBox *>(control(QStringLiteral("F_dept")))) {
        fillDeptCombo(dept);
        // A disabled box keeps what fillDeptCombo put in it, so query() reads that text as the
        // department condition; an enabled one is cleared like the other boxes.
        if (dept->isEnabled()) {
            dept->setCurrentIndex(-1);
            dept->setEditText(QString());
        }
    }

    // status
    auto *status = new QGroupBox;
    status->setObjectName(QStringLiteral("RadioGroup1"));
    rbAll = new QRadioButton(QStringLiteral("全    部"));
    rbNormal = new QRadioButton(QStringLiteral("正    常"));
    rbLeft = new QRadioButton(QStringLiteral("已离职"));
    auto *statusGroup = new QButtonGroup(this);
    auto *statusLayout = new QHBoxLayout(status);
    for (QRadioButton *rb : {rbAll, rbNormal, rbLeft}) {
        statusGroup->addButton(rb);
        statusLayout->addWidget(rb);
    }
    // In-service is the starting choice, the same as EmpCxQuery's own default status.
    rbNormal->setChecked(true);

    // the date ranges: 录用日期, 毕业日期, 离职日期 with tick boxes, then 生日 (month and day)
    const QDate today = QDate::currentDate();
    // Each range starts on the first of the current month and ends today, so on the 17th it runs
    // from the 1st to the 17th.
    const QDate monthStart(today.year(), today.month(), 1);
    const char *fromNames[4] = {"dtpfromDate", "dtpfromDate1", "dtpFromDate2", "dtpfromDate3"};
    const char *toNames[4] = {"dtptoDate", "dtptoDate1", "dtpToDate2", "dtptoDate3"};
    const QString captions[4] = {QStringLiteral("录用日期："), QStringLiteral("毕业日期："),
                                 QStringLiteral("离职日期："), QStringLiteral("生    日：")};
    auto *dates = new QGridLayout;
    for (int k = 0; k < 4; ++k) {
        rangeBox[k] = new QCheckBox(captions[k]);
        rangeBox[k]->setObjectName(QStringLiteral("CheckBox%1").arg(k + 1));
        QWidget *from = nullptr;
        QWidget *to = nullptr;
        // Indices 0 to 2 follow EmpCxQuery::DateKind and get tick edits whose ends may be left
        // open. Index 3 is the birthday, whose plain date edits always hold a date and show only
        // month and day, so both ends carry the current year unless changed.
        if (k < 3) {
            fromDate[k] = new TDateTickEdit;
            toDate[k] = new TDateTickEdit;
            fromDate[k]->setDate(monthStart);
            toDate[k]->setDate(today);
            from = fromDate[k];
            to = toDate[k];
        } else {
            birthFrom = new QDateEdit;
            birthTo = new QDateEdit;
            for (QDateEdit *e : {birthFrom, birthTo})
                e->setDisplayFormat(QStringLiteral("MM月dd日"));
            birthFrom->setDate(monthStart);
            birthTo->setDate(today);
            from = birthFrom;
            to = birthTo;
        }
        from->setObjectName(QString::fromLatin1(fromNames[k]));
        to->setObjectName(QString::fromLatin1(toNames[k]));
        dates->addWidget(rangeBox[k], k, 0);
        dates->addWidget(new QLabel(QStringLiteral("自")), k, 1);
        dates->addWidget(from, k, 2);
        dates->addWidget(new QLabel(QStringLiteral("至")), k, 3);
        dates->addWidget(to, k, 4);
        // Both pickers stay disabled until their check box is ticked; the lambda holds its own
        // copy of the list.
        const QList<QWidget *> pickers{from, to};
        for (QWidget *w : pickers)
            w->setEnabled(false);
        connect(rangeBox[k], &QCheckBox::toggled, this, [pickers](bool on) {
            for (QWidget *w : pickers)
                w->setEnabled(on);
        });
    }
    dates->setColumnStretch(5, 1);

    Button1 = new QPushButton(QStringLiteral("查询(&P)"));
    Button1->setObjectName(QStringLiteral("Button1"));
    // Neither button is auto-default, so Enter is not taken as a press of 查询 or 关闭.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("关闭(&C)"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(status);
    layout->addLayout(dates);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Ctrl+S and Esc act through click(), so they take the same path as the mouse; returning true
    // stops the key from going further.
    m_keys = new DialogKeyFilter(this, [this](QWidget *, QKeyEvent *e) {
        if (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier)) {
            Button1->click();
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            Button2->click();
            return true;
        }
        return false;
    });
    DispFormPos(this, PlaceDialog);
}

TDlgEmpCX::~TDlgEmpCX() = default;

QWidget *TDlgEmpCX::control(const QString &column) const {
    return m_controls.value(column.toLower());
}

void TDlgEmpCX::setConditionText(const QString &column, const QString &text) {
    QWidget *w = control(column);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setEditText(text);
}

// Builds a fresh query from the widgets on every call; a choice box gives its current edit text,
// whether typed or picked.
EmpCxQuery TDlgEmpCX::query() const {
    EmpCxQuery q;
    for (const EmpCxQuery::TextField &f : EmpCxQuery::textFields()) {
        QWidget *w = control(f.column);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            q.setText(f.column, e->text());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            q.setText(f.column, c->currentText());
    }
    // Status is in-service unless 全部 or 已离职 is checked.
    q.setStatus(rbAll->isChecked()    ? EmpCxQuery::Status::All
                : rbLeft->isChecked() ? EmpCxQuery::Status::Left
                                      : EmpCxQuery::Status::InService);
    for (int k = 0; k < EmpCxQuery::DateKindCount; ++k) {
        EmpCxQuery::DateRange r;
        r.on = rangeBox[k]->isChecked();
        r.from = endText(fromDate[k]);
        r.to = endText(toDate[k]);
        q.setDateRange(EmpCxQuery::DateKind(k), r);
    }
    // The birthday ends are always sent; EmpCxQuery uses them only when the box is ticked.
    q.setBirthdayRange(rangeBox[3]->isChecked(), birthFrom->date().toString(kDateFormat),
                       birthTo->date().toString(kDateFormat));
    return q;
}

void TDlgEmpCX::button1Click() {
    QString error;
    // On a bad date the warning names it and the dialog stays open for correction.
    if (!query().validate(&error)) {
        ShowMess(error, MsgWarning);
        return;
    }
    accept();
}

bool RunEmpQuery(QWidget *owner, SqlPart *condition) {
    TDlgEmpCX dlg(owner);
    // The dialog lives until the function returns, so query() reads the widgets as they were when
    // 查询 closed it.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (condition)
        *condition = dlg.query().condition(false);
    return true;
}
