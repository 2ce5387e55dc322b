/*
 * Edits one t_employee row in a tabbed dialog. Each control is bound to its column through m_form
 * as it is built, while the photo is held apart in m_photo. In add mode the code can come from
 * empcode, and the auto-code choice is kept in the ini file. In edit mode loadRecord fills the
 * form and keeps the record as read (m_asRead) and the loaded code, name and department. validate
 * checks the inputs in a fixed order, and save inserts, or updates and then hands the old and new
 * code, name and department to empstore::propagate. afterSave runs on recordSaved and refreshes
 * that read-back state, and RunEmpEdit and RunEmpQuickAdd open the dialog modally and return the
 * saved key or 0.
 */
#include "employeeeditor.h"

#include "bankcard.h"
#include "idnumber.h"

#include "core/datetickedit.h"
#include "core/dbaccess.h"
#include "core/dberror.h"
#include "employeecode.h"
#include "photoviewer.h"

#include "core/configini.h"
#include "core/dataservices.h"
#include "core/deptrestriction.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/windowplacement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The auto-code choice of the last add while the program runs.
bool g_rememberedAuto = false;

// Lists the distinct non-empty names of the t_code rows of one type; the combos bind their kind to
// the placeholder and fill from it when they get focus.
const char *const kCodeKindSql = "select distinct F_name from t_code where (F_name <> '') and F_type = ?";

} // namespace

// Reads sys/bZDcode with the in-memory value as the default, so when the key is missing the choice
// of the last add in this run still holds; the result is stored back into g_rememberedAuto.
bool TfrmEmpEdit::rememberedAutoCode() {
    g_rememberedAuto =
        configIni().readBool(QStringLiteral("sys"), QStringLiteral("bZDcode"), g_rememberedAuto);
    return g_rememberedAuto;
}

// Builds the four tabs (basic data, social insurance and tax, résumé, remarks), binds every data
// control to its column, then sets the auto-code box from the remembered choice and hides the
// leaving fields.
TfrmEmpEdit::TfrmEmpEdit(QWidget *parent)
    : TEditDialog(QStringLiteral("员工档案资料"), parent), m_form(employeeTable()) {
    okButton()->setText(QStringLiteral("确定(&O)"));
    cancelButton()->setText(QStringLiteral("取消(&C)"));

    QWidget *b = body();
    tabs = new QTabWidget(b);
    auto *outer = new QVBoxLayout(b);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tabs);

    auto *page = new QWidget;
    tabs->addTab(page, QStringLiteral("基本资料"));
    auto *grid = new QGridLayout;
    int row = 0, col = 0;
    // Places a label in grid column col*2 and its control in the next column, three pairs to a
    // row; span widens the control over the following pairs. For example, span 3 at col 0 gives
    // the control columns 1 to 5, and col reaches 3, so the next add starts a new row.
    const auto add = [&](const QString &label, QWidget *w, int span = 1) {
        auto *l = new QLabel(label, page);
        l->setBuddy(w);
        grid->addWidget(l, row, col * 2);
        grid->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
        col += span;
        if (col >= 3) {
            col = 0;
            ++row;
        }
        return l;
    };
    // each control is bound to its column of t_employee where it is made
    const auto line = [&](const char *name, const char *column) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        return m_form.text(QLatin1String(column), e);
    };
    // Editable combos whose typed text is not added as an item. With a kind, the items come from
    // t_code on focus; without one, the caller adds fixed items, and for the department showEvent
    // fills them.
    const auto combo = [&](const char *name, const char *column, const char *kind) {
        auto *c = new QComboBox(page);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        if (kind) {
            const QString k = QString::fromLatin1(kind);
            TdmData::FillComboOnFocus(c,
                                      [k] { return SqlPart().add(QString::fromLatin1(kCodeKindSql), {k}); });
        }
        return m_form.text(QLatin1String(column), c);
    };
    const auto date = [&](const char *name, const char *column) {
        auto *d = new TDateTickEdit(page);
        d->setObjectName(QLatin1String(name));
        return m_form.date(QLatin1String(column), d);
    };
    // The two buttons sit in a group of their own, so each pair stays exclusive by itself.
    // m_form.choice ties the pair to the column with yes and no as the two values, and
    // yesByDefault is passed on for the default.
    const auto radios = [&](const char *column, const QString &yes, const QString &no, QRadioButton **y,
                            QRadioButton **n, bool yesByDefault) {
        auto *w = new QWidget(page);
        auto *l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        *y = new QRadioButton(yes, w);
        *n = new QRadioButton(no, w);
        auto *group = new QButtonGroup(w);
        group->addButton(*y);
        group->addButton(*n);
        l->addWidget(*y);
        l->addWidget(*n);
        l->addStretch(1);
        m_form.choice(QLatin1String(column), *y, yes, *n, no, yesByDefault);
        return w;
    };

    // The code edit and the auto-code box share one grid cell; edtcode is bound to F_code like the
    // other controls.
    auto *codeBox = new QWidget(page);
    {
        auto *l = new QHBoxLayout(codeBox);
        l->setContentsMargins(0, 0, 0, 0);
        edtcode = m_form.text(QStringLiteral("F_code"), new QLineEdit(codeBox));
        edtcode->setObjectName(QStringLiteral("edtcode"));
        cbZDEmpCode = new QCheckBox(QStringLiteral("自动"), codeBox);
        cbZDEmpCode->setObjectName(QStringLiteral("cbZDEmpCode"));
        l->addWidget(edtcode, 1);
        l->addWidget(cbZDEmpCode);
    }
    add(QStringLiteral("编    号："), codeBox);
    add(QStringLiteral("参 保 否："),
        radios("F_CBflag", QStringLiteral("是"), QStringLiteral("否"), &rbInsured, &rbUninsured, false));
    edtname = line("edtname", "F_name");
    add(QStringLiteral("姓    名："), edtname);
    cbbDept = combo("cbbDept", "F_dept", nullptr);
    add(QStringLiteral("部    门："), cbbDept);
    cbbduty = combo("cbbduty", "F_duty", "duty");
    add(QStringLiteral("职    务："), cbbduty);
    add(QStringLiteral("性    别："),
        radios("F_sex", QStringLiteral("男"), QStringLiteral("女"), &rbMale, &rbFemale, true));
    add(QStringLiteral("婚    否："),
        radios("F_IFhun", QStringLiteral("是"), QStringLiteral("否"), &rbMarried, &rbSingle, false));
    cbbXueliLB = combo("cbbXueliLB", "F_xueliLB", "xueliLB");
    add(QStringLiteral("学历类别："), cbbXueliLB);
    cbbXueli = combo("cbbXueli", "F_xueli", "xueli");
    add(QStringLiteral("学    历："), cbbXueli);
    cbbJishuZC = combo("cbbJishuZC", "F_jishuZC", "jishuZC");
    add(QStringLiteral("技术职称："), cbbJishuZC);
    edtXuexiao = line("edtXuexiao", "F_xuexiao");
    add(QStringLiteral("毕业院校："), edtXuexiao);
    edtZhuanye = line("edtZhuanye", "F_zhuanye");
    add(QStringLiteral("专    业："), edtZhuanye);
    dtpbiYe = date("dtpbiYe", "F_biyeDate");
    add(QStringLiteral("毕业时间："), dtpbiYe);
    edtjiguan = line("edtjiguan", "F_jiguan");
    add(QStringLiteral("籍    贯："), edtjiguan);
    cbbminzu = combo("cbbminzu", "F_minzu", "minZu");
    add(QStringLiteral("民    族："), cbbminzu);
    edthomephone = line("edthomephone", "F_homePhone");
    add(QStringLiteral("联系电话："), edthomephone);
    edtmovePhone = line("edtmovePhone", "F_movePhone");
    add(QStringLiteral("手    机："), edtmovePhone);
    dtpBirthday = date("dtpBirthday", "F_birthDay");
    add(QStringLiteral("出生日期："), dtpBirthday);
    auto *idBox = new QWidget(page);
    {
        auto *l = new QHBoxLayout(idBox);
        l->setContentsMargins(0, 0, 0, 0);
        edtSFZcode = line("edtSFZcode", "F_SFZcode");
        // line() made the edit on the page; it is moved under idBox so it sits beside the
        // non-resident checkbox in that box's layout.
        edtSFZcode->setParent(idBox);
        cbForeignId = new QCheckBox(QStringLiteral("非居民身份证"), idBox);
        cbForeignId->setObjectName(QStringLiteral("cbForeignId"));
        cbForeignId->setToolTip(QStringLiteral("护照、港澳台居民证件等号码不按居民身份证的规则检查"));
        l->addWidget(edtSFZcode, 1);
        l->addWidget(cbForeignId);
    }
    add(QStringLiteral("身份证号："), idBox);
    // When the number is finished, takeFromIdNumber may fill the birthday and sex from it.
    connect(edtSFZcode, &QLineEdit::editingFinished, this, &TfrmEmpEdit::takeFromIdNumber);
    dtpBegin = date("dtpBegin", "F_beginDate");
    add(QStringLiteral("录用日期："), dtpBegin);
    cbbLaiyuan = combo("cbbLaiyuan", "F_laiyuan", "laiyuan");
    add(QStringLiteral("录用来源："), cbbLaiyuan);
    auto *cardBox = new QWidget(page);
    {
        auto *l = new QHBoxLayout(cardBox);
        l->setContentsMargins(0, 0, 0, 0);
        edtGongziCode = line("edtGongziCode", "F_gongziCode");
        edtGongziCode->setParent(cardBox);
        cbCardExempt =
            m_form.yesNo(QStringLiteral("F_CardExempt"), new QCheckBox(QStringLiteral("非银联卡"), cardBox));
        cbCardExempt->setObjectName(QStringLiteral("cbCardExempt"));
        cbCardExempt->setToolTip(QStringLiteral("不是银联卡的号码不按银行卡号的规则检查"));
        l->addWidget(edtGongziCode, 1);
        l->addWidget(cbCardExempt);
    }
    add(QStringLiteral("工资卡号："), cardBox);
    cbbZZmianmao = combo("cbbZZmianmao", "F_ZZmianmao", "zzmianmao");
    add(QStringLiteral("政治面貌："), cbbZZmianmao);
    cbbPYxingshi = combo("cbbPYxingshi", "F_PYxingshi", "pyxingshi");
    add(QStringLiteral("聘用形式："), cbbPYxingshi);
    ceGongZi = m_form.money(QStringLiteral("F_gongZI"), new QLineEdit(page), QStringLiteral(",0.00##"));
    ceGongZi->setObjectName(QStringLiteral("ceGongZi"));
    ceGongZi->setPlaceholderText(QStringLiteral("￥0.00"));
    add(QStringLiteral("基本工资："), ceGongZi);
    edtDAcode = line("edtDAcode", "F_DAcode");
    add(QStringLiteral("档 案 号："), edtDAcode);
    dtpQDdate = date("dtpQDdate", "F_QDdate");
    add(QStringLiteral("签订日期："), dtpQDdate);
    cbbHTqixian = combo("cbbHTqixian", "F_HTqixian", nullptr);
    // The contract term combo offers only these two items; typed text is still accepted because
    // the combo is editable.
    cbbHTqixian->addItems({QStringLiteral("有"), QStringLiteral("无")});
    add(QStringLiteral("合同期限："), cbbHTqixian);
    dtpEndDate = date("dtpEndDate", "F_endDate");
    add(QStringLiteral("合同到期："), dtpEndDate);
    // The 29 pairs above leave col at 2, so the address, which spans three pairs, is moved to the
    // start of a new row.
    if (col != 0) {
        col = 0;
        ++row;
    }
    edtAddress = line("edtAddress", "F_address");
    add(QStringLiteral("现居住地："), edtAddress, 3);
    // Registers the contract date pair with the labels used in the message; validate checks all
    // registered pairs through checkDateOrder.
    m_form.dateOrder(QStringLiteral("F_QDdate"), QStringLiteral("签订日期"), QStringLiteral("F_endDate"),
                     QStringLiteral("合同到期"));

    // boxes wide enough for their usual values: codes, department paths, 18-digit identity and
    // 19-digit card numbers, telephone numbers, dates
    const auto fit = [](QWidget *w, const QString &sample, int extra) {
        w->setMinimumWidth(w->fontMetrics().horizontalAdvance(sample) + extra);
    };
    fit(edtcode, QStringLiteral("WWW00000"), 16);
    for (QComboBox *c : {cbbDept, cbbduty, cbbXueliLB, cbbXueli, cbbJishuZC, cbbminzu, cbbLaiyuan,
                         cbbZZmianmao, cbbPYxingshi})
        fit(c, QStringLiteral("生产部\\一车间\\"), 36);
    fit(edtSFZcode, QStringLiteral("00000000000000000X"), 16);
    fit(edtGongziCode, QStringLiteral("0000000000000000000"), 16);
    for (QLineEdit *e : {edthomephone, edtmovePhone, edtDAcode, edtname, edtXuexiao, edtZhuanye, edtjiguan})
        fit(e, QStringLiteral("0000-00000000"), 16);
    fit(ceGongZi, QStringLiteral("￥000,000.00"), 16);
    for (TDateTickEdit *d : {dtpbiYe, dtpBirthday, dtpBegin, dtpQDdate, dtpEndDate})
        fit(d->dateEdit(), QStringLiteral("0000-00-000"), 36);

    // leaving data
    cbUseFlag = m_form.yesNo(QStringLiteral("F_useFlag"), new QCheckBox(QStringLiteral("离职否"), page));
    cbUseFlag->setObjectName(QStringLiteral("cbUseFlag"));
    grid->addWidget(cbUseFlag, row, 0);
    cbbLZtype = combo("cbbLZtype", "F_LZtype", nullptr);
    cbbLZtype->addItems({QStringLiteral("辞职"), QStringLiteral("辞退"), QStringLiteral("退休")});
    dtpLZdate = date("dtpLZdate", "F_LZdate");
    edtLZmem = line("edtLZmem", "F_LZmem");
    auto *lzType = new QLabel(QStringLiteral("离职方式："), page);
    auto *lzDate = new QLabel(QStringLiteral("离职日期："), page);
    auto *lzMem = new QLabel(QStringLiteral("离职说明："), page);
    grid->addWidget(lzType, row, 2);
    grid->addWidget(cbbLZtype, row, 3);
    grid->addWidget(lzDate, row, 4);
    grid->addWidget(dtpLZdate, row, 5);
    ++row;
    grid->addWidget(lzMem, row, 0);
    grid->addWidget(edtLZmem, row, 1, 1, 5);
    // These six widgets are shown or hidden together by showLeavingFields, following cbUseFlag.
    m_leaving = {lzType, cbbLZtype, lzDate, dtpLZdate, lzMem, edtLZmem};
    m_form.dateOrder(QStringLiteral("F_beginDate"), QStringLiteral("录用日期"), QStringLiteral("F_LZdate"),
                     QStringLiteral("离职日期"));
    connect(cbUseFlag, &QCheckBox::toggled, this, &TfrmEmpEdit::showLeavingFields);

    // photo
    auto *photoBox = new QVBoxLayout;
    Image1 = new QLabel(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A fixed frame, so setPhoto always scales the picture into the same area.
    Image1->setFixedSize(130, 160);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setAlignment(Qt::AlignCenter);
    // The filter lets a double click on the picture open the same chooser as the load button.
    Image1->installEventFilter(this);
    BitBtn1 = new QPushButton(QStringLiteral("载入图片"), page);
    BitBtn2 = new QPushButton(QStringLiteral("清空显示"), page);
    for (QPushButton *p : {BitBtn1, BitBtn2})
        p->setAutoDefault(false);
    photoBox->addWidget(Image1);
    photoBox->addWidget(BitBtn1);
    photoBox->addWidget(BitBtn2);
    photoBox->addStretch(1);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmEmpEdit::choosePhoto);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmEmpEdit::clearPhoto);

    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addLayout(grid, 1);
    pageLayout->addLayout(photoBox);

    // social insurance, the housing fund and income tax
    auto *taxPage = new QWidget;
    tabs->addTab(taxPage, QStringLiteral("社保与个税"));
    {
        auto *form = new QFormLayout(taxPage);
        cbbIDType = m_form.text(QStringLiteral("F_IDType"), new QComboBox(taxPage));
        cbbIDType->setObjectName(QStringLiteral("cbbIDType"));
        cbbIDType->setEditable(true);
        cbbIDType->setInsertPolicy(QComboBox::NoInsert);
        // The combo is editable, so validate also checks that the text is one of these document
        // types.
        cbbIDType->addItems(idnumber::documentTypes());
        form->addRow(QStringLiteral("证件类型："), cbbIDType);
        ceSIBase =
            m_form.money(QStringLiteral("F_SIBase"), new QLineEdit(taxPage), QStringLiteral(",0.00##"));
        ceSIBase->setObjectName(QStringLiteral("ceSIBase"));
        form->addRow(QStringLiteral("社保缴费基数："), ceSIBase);
        ceFundBase =
            m_form.money(QStringLiteral("F_FundBase"), new QLineEdit(taxPage), QStringLiteral(",0.00##"));
        ceFundBase->setObjectName(QStringLiteral("ceFundBase"));
        form->addRow(QStringLiteral("公积金缴存基数："), ceFundBase);
        cbFundFlag = m_form.yesNo(QStringLiteral("F_FundFlag"),
                                  new QCheckBox(QStringLiteral("缴存住房公积金"), taxPage));
        cbFundFlag->setObjectName(QStringLiteral("cbFundFlag"));
        form->addRow(QString(), cbFundFlag);
        cbTax60k =
            m_form.yesNo(QStringLiteral("F_Tax60k"),
                         new QCheckBox(QStringLiteral("上年收入不超过6万元：1月起一次减除6万元"), taxPage));
        cbTax60k->setObjectName(QStringLiteral("cbTax60k"));
        form->addRow(QString(), cbTax60k);
        auto *note =
            new QLabel(QStringLiteral("是否参加社会保险见“基本资料”的“参保否”。基数在“社保与个税设置”的"
                                      "上下限之间计算；专项附加扣除在“工资管理 → 专项附加扣除”中登记。"),
                       taxPage);
        note->setWordWrap(true);
        form->addRow(note);
        for (QLineEdit *e : {ceSIBase, ceFundBase}) {
            e->setPlaceholderText(QStringLiteral("￥0.00"));
            // The base edits and the type combo are capped to their usual content so the form
            // layout does not stretch them across the page.
            e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("￥000,000.00")) + 24);
        }
        cbbIDType->setMaximumWidth(
            cbbIDType->fontMetrics().horizontalAdvance(QStringLiteral("外国人工作许可证（A类）")) + 48);
        // a document other than the resident identity card is not checked as one
        connect(cbbIDType, &QComboBox::currentTextChanged, this,
                [this](const QString &type) { cbForeignId->setChecked(!idnumber::isResidentCard(type)); });
        // Unticking the non-resident box while a non-resident type is chosen resets the type to
        // the first document type, so the type and the box do not contradict each other.
        connect(cbForeignId, &QCheckBox::toggled, this, [this](bool foreign) {
            if (!foreign && !idnumber::isResidentCard(cbbIDType->currentText()))
                cbbIDType->setCurrentText(idnumber::documentTypes().constFirst());
        });
    }

    // The two memos are whole tabs of their own, bound to F_mem1 and F_mem2.
    Memo1 = m_form.memo(QStringLiteral("F_mem1"), new QPlainTextEdit);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    tabs->addTab(Memo1, QStringLiteral("个人简历"));
    Memo2 = m_form.memo(QStringLiteral("F_mem2"), new QPlainTextEdit);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    tabs->addTab(Memo2, QStringLiteral("备注"));

    CheckBox2 = new QCheckBox(QStringLiteral("员工资料更新是否更新相关报表资料"), b);
    outer->addWidget(CheckBox2);

    // Ticking auto-code generates a code at once, but only when adding; loadRecord disables the
    // box for existing employees.
    connect(cbZDEmpCode, &QCheckBox::toggled, this, [this](bool on) {
        if (on && isAddMode())
            generateCode();
    });
    // Runs after each successful save, before the dialog's next record or close.
    connect(this, &TEditDialog::recordSaved, this, [this] { afterSave(); });

    {
        // Blocked, so restoring the remembered choice does not run the toggled handler before any
        // mode has been set.
        const QSignalBlocker block(cbZDEmpCode);
        cbZDEmpCode->setChecked(rememberedAutoCode());
    }
    // The flag starts unticked, so the leaving fields start hidden.
    showLeavingFields();
}

TfrmEmpEdit::~TfrmEmpEdit() = default;

// A single add: the continuous-entry box is unticked before it is hidden, so it cannot stay on out
// of sight.
void TfrmEmpEdit::setQuickAdd() {
    m_quickAdd = true;
    continuousBox()->setChecked(false);
    setAddMode();
    continuousBox()->hide();
}

// On failure it shows empcode's message and unticks auto-code without re-running the toggled
// handler. It gives the code edit Tab focus so the clerk can type a code and returns false; on
// success the code goes into edtcode.
bool TfrmEmpEdit::generateCode() {
    QString error;
    const QString code = empcode::generate(&error);
    if (code.isEmpty()) {
        ShowMess(error, MsgInfo);
        const QSignalBlocker block(cbZDEmpCode);
        cbZDEmpCode->setChecked(false);
        edtcode->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    edtcode->setText(code);
    return true;
}

// m_photo keeps the full image and data; only the shown pixmap is scaled to the frame. A null
// photo also clears the remembered path.
void TfrmEmpEdit::setPhoto(const empstore::Photo &photo, const QString &path) {
    m_photo = photo;
    m_photoPath = photo.isNull() ? QString() : path;
    if (photo.isNull())
        Image1->clear();
    else
        // the photo keeps its proportions inside the frame
        Image1->setPixmap(QPixmap::fromImage(photo.image.scaled(
            Image1->contentsRect().size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// If the file cannot be read, the current photo and path stay as they were and the user is told
// the file's path.
bool TfrmEmpEdit::loadPhotoFile(const QString &path) {
    empstore::Photo p;
    QString error;
    if (!empstore::readPhotoFile(path, &p, &error)) {
        ShowMess(QStringLiteral("图片文件“%1”无法读取，员工照片没有改变。").arg(path), MsgWarning);
        return false;
    }
    setPhoto(p, path);
    return true;
}

void TfrmEmpEdit::clearPhoto() {
    setPhoto(empstore::Photo(), QString());
}

// The viewer is shown the current image only when it came from a file path. ChoosePicture's result
// decides the outcome: the same path changes nothing, an empty result clears the photo, and any
// other path is loaded. With no photo and nothing chosen, both are empty, so nothing happens.
void TfrmEmpEdit::choosePhoto() {
    TfrmImageDisp window(this);
    if (!m_photoPath.isEmpty())
        window.setPicture(m_photo.image);
    const QString chosen = window.ChoosePicture(m_photoPath);
    if (chosen == m_photoPath)
        return;
    if (chosen.isEmpty())
        clearPhoto();
    else
        loadPhotoFile(chosen);
}

// The leaving widgets' visibility follows cbUseFlag's tick.
void TfrmEmpEdit::showLeavingFields() {
    const bool on = cbUseFlag->isChecked();
    for (QWidget *w : m_leaving)
        w->setVisible(on);
}

// On a read failure the form is left as it was. Otherwise auto-code is unticked without generating
// and disabled, because an existing employee keeps its code, and the record is kept in m_asRead
// for update and for validate's changed-value checks.
void TfrmEmpEdit::loadRecord(qint64 id) {
    empstore::Employee e;
    if (!empstore::load(id, &e)) {
        ShowDbError(QStringLiteral("读取员工资料失败，请检查数据连接！"), Db::lastError());
        return;
    }
    {
        const QSignalBlocker block(cbZDEmpCode);
        cbZDEmpCode->setChecked(false);
    }
    cbZDEmpCode->setEnabled(false);
    edtcode->setFocusPolicy(Qt::StrongFocus);
    m_form.load(e);
    m_asRead = e;
    // a stored number that is no citizen identity number was saved as another document's
    // an employee kept before the document type was: a resident identity number (or none) is the
    // resident card's, any other number waits for the clerk to choose its type
    const bool residentNumber = idnumber::check(e.text(QStringLiteral("F_SFZcode"))).ok();
    // Only an empty stored type is filled in: the first document type for a resident number, or
    // blank otherwise, so validate's "请选择证件类型" stops the save until the clerk picks one.
    if (e.text(QStringLiteral("F_IDType")).trimmed().isEmpty())
        cbbIDType->setCurrentText(residentNumber ? idnumber::documentTypes().constFirst() : QString());
    // Blocked, so setting the box here does not reset the type through the toggled handler.
    const QSignalBlocker quiet(cbForeignId);
    // The non-resident box is ticked when the number fails the resident check or the type is not
    // the resident card, so validate does not apply the resident rules to such a number.
    cbForeignId->setChecked(!residentNumber || !idnumber::isResidentCard(cbbIDType->currentText()));
    // These become the old values save hands to propagate.
    m_loadedCode = e.text(QStringLiteral("F_code")).trimmed();
    m_loadedName = e.text(QStringLiteral("F_name")).trimmed();
    m_loadedDept = e.text(QStringLiteral("F_dept")).trimmed();
    const QString imagePath = e.text(QStringLiteral("F_imagePath"));
    // The stored picture data and path together make the shown photo.
    setPhoto(empstore::photoFromStored(e.blob(QStringLiteral("F_EmpImage")), imagePath), imagePath);
    // the leaving data shows only for an employee who has left
    if (!e.yesNo(QStringLiteral("F_useFlag"))) {
        // Stray leaving values of an employee still employed are emptied in the form, so a save
        // writes them empty.
        cbbLZtype->setEditText(QString());
        dtpLZdate->setDate(QDate());
        edtLZmem->clear();
    }
    showLeavingFields();
}

// Acts only while the number is treated as a resident one and the birthday is still unticked, so a
// birthday the clerk typed first, and the sex with it, are left alone. Only a Valid verdict fills
// the birthday and picks the sex from the number.
void TfrmEmpEdit::takeFromIdNumber() {
    if (cbForeignId->isChecked() || dtpBirthday->date().isValid())
        return;
    const idnumber::Result id = idnumber::check(edtSFZcode->text());
    if (id.verdict != idnumber::Verdict::Valid)
        return;
    dtpBirthday->setDate(id.birthDate);
    (id.sex == QStringLiteral("男") ? rbMale : rbFemale)->setChecked(true);
}

void TfrmEmpEdit::clearForNew() {
    // empty texts, 男, 否 (married), 否 (insured), 离职否 unticked, every date unticked; a
    // department fixed by the operator's restriction stays
    m_form.clear();
    // Each new record starts with the first document type and the resident rules on.
    cbbIDType->setCurrentText(idnumber::documentTypes().constFirst());
    cbForeignId->setChecked(false);
    clearPhoto();
    m_loadedCode.clear();
    m_loadedName.clear();
    m_loadedDept.clear();
    cbZDEmpCode->setEnabled(true);
    // With auto-code on, Tab skips the code edit because the code is generated; a click still
    // reaches it.
    edtcode->setFocusPolicy(cbZDEmpCode->isChecked() ? Qt::ClickFocus : Qt::StrongFocus);
    showLeavingFields();
    if (cbZDEmpCode->isChecked())
        generateCode();
}

// With auto-code in add mode the code is already filled, so typing starts at the name.
void TfrmEmpEdit::focusFirstField() {
    if (isAddMode() && cbZDEmpCode->isChecked())
        edtname->setFocus(Qt::OtherFocusReason);
    else
        edtcode->setFocus(Qt::OtherFocusReason);
}

// The photo is not part of m_form, so its path and data are set here; a null photo writes an empty
// path and empty data.
empstore::Employee TfrmEmpEdit::formValues() const {
    empstore::Employee e;
    e.setId(currentId());
    m_form.read(&e);
    e.set(QStringLiteral("F_imagePath"), m_photo.isNull() ? QString() : m_photo.fileName);
    e.set(QStringLiteral("F_EmpImage"), m_photo.isNull() ? QByteArray() : m_photo.data);
    return e;
}

// Checks in order: code, name, identity number, wage card, basic wage, the two bases, document
// type, date ranges and date order. The first failure shows a message, switches to the control's
// tab where needed, focuses the control and returns false.
bool TfrmEmpEdit::validate() {
    const auto refuse = [](const QString &text, QWidget *focus) {
        ShowMess(text, MsgInfo);
        focus->setFocus(Qt::OtherFocusReason);
        return false;
    };
    QString code = edtcode->text().trimmed();
    const bool autoCode = isAddMode() && cbZDEmpCode->isChecked();
    if (code.isEmpty())
        return refuse(QStringLiteral("当前员工编号不能为空！"), edtcode);
    if (autoCode && !empcode::endsInThreeDigits(code))
        return refuse(QStringLiteral("采用自动编号，员工编号最后三位必须全为数字！"), edtcode);
    // A negative result means the lookup failed, 0 means no owner, and a positive result is the
    // owning employee's key.
    const qint64 codeOwner = empstore::findByCode(code);
    if (codeOwner < 0) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), Db::lastError());
        return false;
    }
    // When adding, any owner is a clash; when editing, only another employee is. With auto-code a
    // new code is generated in place of the taken one.
    if (codeOwner > 0 && (isAddMode() || codeOwner != currentId())) {
        if (!autoCode)
            return refuse(QStringLiteral("员工编号重复，请重新输入！"), edtcode);
        if (!generateCode()) {
            edtcode->setFocus(Qt::OtherFocusReason);
            return false;
        }
        code = edtcode->text().trimmed();
    }
    const QString name = edtname->text().trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("员工姓名不能为空！"), edtname);
    // Same rules as the code, except a taken name is always refused.
    const qint64 nameOwner = empstore::findByName(name);
    if (nameOwner < 0) {
        ShowDbError(QStringLiteral("操作失败，请检查数据连接... "), Db::lastError());
        return false;
    }
    if (nameOwner > 0 && (isAddMode() || nameOwner != currentId()))
        return refuse(QStringLiteral("员工姓名重复，请重新输入！"), edtname);

    const QString idText = edtSFZcode->text().trimmed();
    // The resident check runs for a new record or a changed number only, so an unchanged stored
    // number saves as it is even if it would now fail.
    if (!cbForeignId->isChecked() &&
        (isAddMode() || idText != m_asRead.text(QStringLiteral("F_SFZcode")).trimmed())) {
        const idnumber::Result id = idnumber::check(idText);
        if (!id.ok()) {
            tabs->setCurrentIndex(0);
            return refuse(id.problem + QStringLiteral("。\n护照等其他证件的号码请勾选“非居民身份证”后保存。"),
                          edtSFZcode);
        }
    }

    // a card number typed in groups is kept as its digits; a new or changed one must be a bank
    // card's unless the clerk says it is none
    const QString card = bankcard::normalized(edtGongziCode->text().trimmed());
    // The normalized text replaces what was typed, so formValues saves the normalized number.
    if (card != edtGongziCode->text())
        edtGongziCode->setText(card);
    // The card rules apply to a new record or a changed number only, and never to an empty one or
    // one marked as not a bank card.
    if (!card.isEmpty() && !cbCardExempt->isChecked() &&
        (isAddMode() || card != m_asRead.text(QStringLiteral("F_gongziCode")).trimmed())) {
        if (const bankcard::Problem p = bankcard::check(card); p != bankcard::Problem::None) {
            tabs->setCurrentIndex(0);
            return refuse(bankcard::problemText(p, card) +
                              QStringLiteral("。\n不是银联卡的号码请勾选“非银联卡”后保存。"),
                          edtGongziCode);
        }
    }

    // parseAmount gives no value for text that is not an amount; a value below a default Money is
    // refused as negative.
    const std::optional<Money> wage = FormBinding::parseAmount(ceGongZi->text());
    if (!wage) {
        tabs->setCurrentIndex(0);
        return refuse(QStringLiteral("基本工资必须是数字，请重新输入！"), ceGongZi);
    }
    if (*wage < Money()) {
        tabs->setCurrentIndex(0);
        return refuse(QStringLiteral("基本工资不能为负数，请重新输入！"), ceGongZi);
    }
    // The bases live on the tax tab, so the edit's parent widget is the tab to switch to.
    for (const auto &[edit, what] : {std::pair{ceSIBase, QStringLiteral("社保缴费基数")},
                                     std::pair{ceFundBase, QStringLiteral("公积金缴存基数")}}) {
        const std::optional<Money> base = FormBinding::parseAmount(edit->text());
        if (!base || *base < Money()) {
            tabs->setCurrentWidget(edit->parentWidget());
            return refuse(QStringLiteral("%1必须是不小于 0 的金额，请重新输入！").arg(what), edit);
        }
    }
    if (cbbIDType->currentText().trimmed().isEmpty()) {
        tabs->setCurrentWidget(cbbIDType->parentWidget());
        return refuse(QStringLiteral("请选择证件类型！"), cbbIDType);
    }
    // The combo accepts any typed text, so the type must match one of documentTypes after
    // trimming.
    if (!idnumber::documentTypes().contains(cbbIDType->currentText().trimmed())) {
        tabs->setCurrentWidget(cbbIDType->parentWidget());
        return refuse(QStringLiteral("“%1”不是个税申报用的证件类型，请从列表中选择！")
                          .arg(cbbIDType->currentText().trimmed()),
                      cbbIDType);
    }
    const QList<QPair<TDateTickEdit *, QString>> dates = {
        {dtpbiYe, QStringLiteral("毕业时间")},    {dtpBirthday, QStringLiteral("出生日期")},
        {dtpBegin, QStringLiteral("录用日期")},   {dtpQDdate, QStringLiteral("签订日期")},
        {dtpEndDate, QStringLiteral("合同到期")}, {dtpLZdate, QStringLiteral("离职日期")}};
    // Unticked dates are invalid and skipped; ticked ones must lie within TDateTickEdit's range.
    // The leaving date is checked even while its field is hidden.
    for (const auto &d : dates) {
        const QDate v = d.first->date();
        if (v.isValid() && (v < TDateTickEdit::minimumDate() || v > TDateTickEdit::maximumDate())) {
            tabs->setCurrentIndex(0);
            return refuse(QStringLiteral("%1必须在%2至%3之间，请重新输入！")
                              .arg(d.second,
                                   TDateTickEdit::minimumDate().toString(QStringLiteral("yyyy-MM-dd")),
                                   TDateTickEdit::maximumDate().toString(QStringLiteral("yyyy-MM-dd"))),
                          d.first);
        }
    }
    QWidget *late = nullptr;
    // checkDateOrder returns the message for the first registered pair out of order and sets late
    // to the control to focus.
    const QString order = m_form.checkDateOrder(&late);
    if (!order.isEmpty()) {
        tabs->setCurrentIndex(0);
        return refuse(order, late);
    }
    return true;
}

// The photo is outside m_form, so a change is detected by comparing its bytes with those kept by
// markUnmodified.
bool TfrmEmpEdit::isModified() const {
    return m_form.isChanged() || m_photo.data != m_unchangedPhoto;
}

void TfrmEmpEdit::markUnmodified() {
    m_form.markUnchanged();
    m_unchangedPhoto = m_photo.data;
}

// In add mode it returns the new key or kSaveFailed. In edit mode the update is made against the
// record as read, then propagate gets the loaded and new code, name and department; either failure
// returns kSaveFailed.
qint64 TfrmEmpEdit::save(Transaction &) {
    const empstore::Employee e = formValues();
    if (isAddMode()) {
        const qint64 id = empstore::insert(e);
        return id > 0 ? id : kSaveFailed;
    }
    if (!empstore::update(e, m_asRead))
        return kSaveFailed;
    if (!empstore::propagate(e.id(), m_loadedCode, m_loadedName, m_loadedDept,
                             e.text(QStringLiteral("F_code")), e.text(QStringLiteral("F_name")),
                             e.text(QStringLiteral("F_dept"))))
        return kSaveFailed;
    return e.id();
}

// After an add, the auto-code choice is kept in memory and written to sys/bZDcode as "true" or
// "false". After an edit, the record is reread and the loaded values are taken from the controls,
// so a second save in the same dialog compares and propagates from what was just written.
void TfrmEmpEdit::afterSave() {
    if (isAddMode()) {
        g_rememberedAuto = cbZDEmpCode->isChecked();
        configIni().writeString(QStringLiteral("sys"), QStringLiteral("bZDcode"),
                                g_rememberedAuto ? QStringLiteral("true") : QStringLiteral("false"));
    } else {
        empstore::load(currentId(), &m_asRead);
        m_loadedCode = edtcode->text().trimmed();
        m_loadedName = edtname->text().trimmed();
        m_loadedDept = cbbDept->currentText().trimmed();
    }
}

// Runs once: the department combo is filled on first show. Unless session().CurDeptFlag is 1, the
// text from before the fill is put back, or, when there was none, the first item is chosen.
void TfrmEmpEdit::showEvent(QShowEvent *event) {
    if (!m_shownOnce) {
        m_shownOnce = true;
        const QString text = cbbDept->currentText();
        fillDeptCombo(cbbDept);
        if (session().CurDeptFlag != 1) {
            if (!text.trimmed().isEmpty())
                cbbDept->setEditText(text);
            else if (cbbDept->count() > 0)
                cbbDept->setCurrentIndex(0);
        }
    }
    TEditDialog::showEvent(event);
}

// The double click on the picture is consumed here; other events go to the base dialog.
bool TfrmEmpEdit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        choosePhoto();
        return true;
    }
    return TEditDialog::eventFilter(watched, event);
}

// Edit mode needs a row source with a count function and at least one row; otherwise it returns 0
// without opening a dialog. The result is the saved key, or 0 when nothing was saved.
qint64 RunEmpEdit(QWidget *owner, bool add, const NeighbourSource &rows, int index) {
    if (!add && (!rows.count || rows.count() == 0))
        return 0;
    TfrmEmpEdit dialog(owner);
    if (add)
        dialog.setAddMode();
    else
        dialog.setEditMode(rows, index);
    DispFormPos(&dialog, PlaceDialog);
    dialog.exec();
    return dialog.savedId() > 0 ? dialog.savedId() : 0;
}

// Opens straight into a single add without the placement call RunEmpEdit makes; returns the new
// key or 0.
qint64 RunEmpQuickAdd(QWidget *owner) {
    TfrmEmpEdit dialog(owner);
    dialog.setQuickAdd();
    dialog.exec();
    return dialog.savedId() > 0 ? dialog.savedId() : 0;
}
