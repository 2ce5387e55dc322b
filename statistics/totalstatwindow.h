#pragma once
#include "statwindow.h"
#include "totalstats.h"

class QButtonGroup;

// The base of the total statistics windows: the statistics window over the records in the
// detail mode and over their totals in the total mode chosen in the radio group (总计方式).
// Changing the mode closes the result and shows the stored layout without the columns the mode
// leaves empty; the new totals come with the next 查询. 打印 prints the template in the
// detail mode and the grid under the mode's title in the others; 设置 designs the template in
// the detail mode only; 输出 names the file after the mode; "保存当前设置" stores the layout
// only in the modes that show every column.
class TStatTotalWindow : public TStatWindow {
    Q_OBJECT
public:
    TStatTotalWindow(const stats::TotalsDesc &desc, QWidget *parent = nullptr);

    int mode() const;
    // Chooses a total mode as a click on its radio button does.
    void setMode(int mode);
    const stats::TotalsDesc &totalsDesc() const { return m_totals; }
    // The title of the grid print and the export title of the current mode.
    QString printTitle() const;
    QString exportTitle() const;

    QButtonGroup *RadioGroup1 = nullptr;

protected:
    SqlPart buildQuery() const override;
    // The total modes read their groups once and show the total rows worked out from them.
    bool openRows() override;
    void openList() override;
    QVariant windowValue(const QString &name) const override;
    void printList() override;
    void designReport() override;
    void exportList() override;
    // The template is designed in the detail mode only.
    bool designAvailable() const override { return mode() == 0; }

private:
    void modeChanged();
    void applyModeColumns();
    void askSaveLayout();

    const stats::TotalsDesc &m_totals;
};
