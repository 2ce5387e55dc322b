/* The source of import_pieces.xls, the .xls fixture of the import tests: this program writes
 * import_pieces.xlsx with libxlsxwriter, which was converted once to the Excel 97-2003 format:
 *
 *     cc import_pieces_source.c -o mkfixture -lxlsxwriter && ./mkfixture
 *     soffice --headless --convert-to xls import_pieces.xlsx
 *
 * (LibreOffice 7.4, "MS Excel 97" filter). It is not built with the tests. */
#include <xlsxwriter.h>
int main(void) {
    lxw_workbook *wb = workbook_new("import_pieces.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "计件记录");
    lxw_worksheet *ws2 = workbook_add_worksheet(wb, "说明");
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    lxw_format *border = workbook_add_format(wb);
    format_set_border(border, LXW_BORDER_THIN);
    worksheet_merge_range(ws, 0, 0, 0, 6, "2024年3月计件记录", title);
    const char *h[] = {"生产日期", "员工编号", "产品名称", "工序编号", "数量", "计件单价", "备注信息"};
    for (int c = 0; c < 7; ++c) worksheet_write_string(ws, 1, c, h[c], title);
    lxw_datetime d1 = {2024, 3, 1, 0, 0, 0}, d2 = {2024, 3, 2, 0, 0, 0};
    /* row 1: a date cell, numbers as numbers */
    worksheet_write_datetime(ws, 2, 0, &d1, date);
    worksheet_write_string(ws, 2, 1, "E1", NULL);
    worksheet_write_string(ws, 2, 2, "衬衫", NULL);
    worksheet_write_string(ws, 2, 3, "01", NULL);
    worksheet_write_number(ws, 2, 4, 12, NULL);
    worksheet_write_number(ws, 2, 5, 0.35, NULL);
    worksheet_write_string(ws, 2, 6, "早班", NULL);
    /* row 2: the date as text, numbers stored as text */
    worksheet_write_string(ws, 3, 0, "2024/3/2", NULL);
    worksheet_write_string(ws, 3, 1, "E2", NULL);
    worksheet_write_string(ws, 3, 2, "衬衫", NULL);
    worksheet_write_string(ws, 3, 3, "02", NULL);
    worksheet_write_string(ws, 3, 4, "5", NULL);
    worksheet_write_string(ws, 3, 5, "1.2", NULL);
    /* row 3: a date cell, a quantity with decimals */
    worksheet_write_datetime(ws, 4, 0, &d2, date);
    worksheet_write_string(ws, 4, 1, "E1", NULL);
    worksheet_write_string(ws, 4, 2, "衬衫", NULL);
    worksheet_write_string(ws, 4, 3, "02", NULL);
    worksheet_write_number(ws, 4, 4, 2.5, NULL);
    /* empty rows at the end that only carry borders */
    for (int r = 5; r < 9; ++r)
        for (int c = 0; c < 7; ++c) worksheet_write_blank(ws, r, c, border);
    worksheet_write_string(ws2, 0, 0, "本工作簿用于测试", NULL);
    return workbook_close(wb);
}
