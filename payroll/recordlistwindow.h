#pragma once
#include "recordlistquery.h"

#include "core/listwindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDateTickEdit;
class TPeriodPicker;

// The list window of production records, made from a description (prodlist::ProdListDesc): the
// tool bar of TListWindow, a filter bar "生产日期：自 … 至 …" with tick boxes (both ticked and set
// to today when the window opens), "查询类型：" and "查询内容：" with a search button, the side
// list with its "全  部" row, kind selector and "刷新列表", and the read-only grid with the
// session's number formats and the stored layout. Changing a date, the search button, Enter in
// the content box and a click in the side list reload the list; choosing a kind or "刷新列表"
// refills the side list (its "全  部" row selected) and reloads once.
//
// A derived window gives its description, its editor (createEditor) and its delete question, and
// adds what is its own (the piece-rate window's repricing).
class TFrmProdRecordList : public TListWindow {
    Q_OBJECT
public:
    // desc must outlive the window.
    explicit TFrmProdRecordList(const prodlist::ProdListDesc &desc, QWidget *parent = nullptr);
    ~TFrmProdRecordList() override;

    const prodlist::ProdListDesc &desc() const { return m_query.desc(); }
    const prodlist::ProdListQuery &query() const { return m_query; }

    // The filters as they stand.
    prodlist::ProdListFilter filter() const;
    // Refills the side list for the chosen kind and reloads the list once.
    void refillSideList();
    // Refills the side list for the chosen kind with its "全  部" row selected, without
    // reloading the list; false when its statement failed.
    bool fillSideList();

    TPeriodPicker *period = nullptr; // the period bar; the two date boxes below are its own
    TDateTickEdit *dtpFrom = nullptr;
    TDateTickEdit *dtpTo = nullptr;
    QComboBox *cbbQueryType = nullptr;
    QLineEdit *edtQuery = nullptr;
    QPushButton *btnSearch = nullptr;
    QTableWidget *vleList = nullptr;
    QComboBox *cbbListType = nullptr;
    QPushButton *Button1 = nullptr; // 刷新列表

protected:
    SqlPart buildQuery() const override;
    bool revealRecord(qint64 id) override;
    bool canReveal() const override { return true; }
    void openList() override;
    void addRecord() override;
    void editRecord() override;
    QString recordTable() const override;
    bool deleteRecord() override;
    QVariant reportValue(const QString &name) const override;
    bool enterKey(QWidget *focus) override;

    // The editor of the window's records (owned by the caller).
    virtual TEditDialog *createEditor() = 0;
    // Gives the grid's number columns the session's formats (cells and footers).
    void applyNumberFormats();

private:
    void buildFilterArea();
    void buildSideArea();
    void reload();

    prodlist::ProdListQuery m_query;
    bool m_filling = false;
    bool m_listOpen = false; // the list was opened by the first show
};
