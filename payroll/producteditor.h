#pragma once
#include "productstore.h"

#include "core/editdialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The process editor "产品工序": adds or edits one process of a product with its piece price.
// Process codes are unique over all products; a process keeps its code in edit mode. After a
// continuous add the product name, type, specification and unit stay for the next process.
class TfrmGoodEdit : public TEditDialog {
    Q_OBJECT
public:
    explicit TfrmGoodEdit(QWidget *parent = nullptr);
    ~TfrmGoodEdit() override;

    // The product a new process starts with (the list's current product).
    void setDefaultProduct(const QString &name);
    // The form's values as they would be saved (the price 0 when it is no amount).
    goods::Process formValues() const;

    QLineEdit *edtgxCode;   // 工序编号 (read-only in edit mode)
    QLineEdit *edtName;     // 工序名称
    QComboBox *cbbGoodName; // 产品名称
    QComboBox *cbbType;     // 类型
    QComboBox *cbbSpec;     // 规格
    QComboBox *cbbUnit;     // 计量单位
    QLineEdit *edtPrice;    // 单价
    QPlainTextEdit *memMem; // 备注信息
    QCheckBox *cbUseFlag;   // 使用否: ticked while the process is in use (not stopped)

protected:
    void loadRecord(qint64 id) override;
    void clearForNew() override;
    bool validate() override;
    qint64 save(Transaction &t) override;
    bool isModified() const override;
    void markUnmodified() override;

private:
    // What the form shows, one text per control.
    QStringList state() const;
    // The price of the form: the loaded amount while its text is unchanged (the box shows it
    // with the display decimals), else the typed amount.
    std::optional<Money> price(QString *refusal) const;
    void showPrice(Money price);

    goods::Process m_asRead;
    QString m_defaultProduct;
    QString m_shownPrice; // the price text as loaded
    QStringList m_unchanged;
};
