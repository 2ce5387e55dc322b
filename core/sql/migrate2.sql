-- Version 2: the products and processes window, the piece-rate records and the process picker.
-- A database of version 1 is brought here; a new database runs this after its tables are made
-- from their descriptions (core/schema.cpp) and seed.sql has filled them.

-- the record lists read a date range in the order date, employee code, entry
DROP INDEX IF EXISTS idx_wg_ShengChanRec_date;
CREATE INDEX idx_wg_ShengChanRec_date ON wg_ShengChanRec (F_DateTime, F_EmpCode, F_ID);
DROP INDEX IF EXISTS idx_wg_ShengChanJSrec_date;
CREATE INDEX idx_wg_ShengChanJSrec_date ON wg_ShengChanJSrec (F_SCdate, F_EmpCode, F_ID);

-- grid layout of the products and processes window: the process list
INSERT INTO cfg_Grid (F_name, F_FieldName, F_Caption, F_Width, F_Visible, F_ReadOnly, F_DisplayFormat, F_FooterValue, F_FooterType, F_Alignment, F_Order) VALUES
    ('goodman', 'F_gxCode', '工序编号', 90, 1, 0, '', '合计', 1, 0, 0),
    ('goodman', 'F_Name', '工序名称', 160, 1, 0, '', '', 0, 0, 1),
    ('goodman', 'F_spec', '规格', 100, 1, 0, '', '', 0, 0, 2),
    ('goodman', 'F_type', '类型', 90, 1, 0, '', '', 0, 0, 3),
    ('goodman', 'F_unit', '单位', 60, 1, 0, '', '', 0, 0, 4),
    ('goodman', 'F_Price', '工价', 90, 1, 0, '', '', 2, 2, 5),
    ('goodman', 'F_Mem', '备注', 240, 1, 0, '', '', 0, 0, 6);

-- grid layouts of the piece-rate records and of the process picker
INSERT INTO cfg_Grid (F_name, F_FieldName, F_Caption, F_Width, F_Visible, F_ReadOnly, F_DisplayFormat, F_FooterValue, F_FooterType, F_Alignment, F_Order) VALUES
    ('scjjcountgl', 'F_DateTime', '生产日期', 78, 1, 1, '', '合计', 1, 0, 0),
    ('scjjcountgl', 'F_ShengChanCode', '生产单号', 80, 1, 1, '', '', 0, 0, 1),
    ('scjjcountgl', 'F_EmpCode', '员工编号', 62, 1, 1, '', '', 0, 0, 2),
    ('scjjcountgl', 'F_EmpName', '员工姓名', 62, 1, 1, '', '', 0, 0, 3),
    ('scjjcountgl', 'F_Dept', '部门', 70, 1, 1, '', '', 0, 0, 4),
    ('scjjcountgl', 'F_gxCode', '工序编号', 62, 1, 1, '', '', 0, 0, 5),
    ('scjjcountgl', 'F_Name', '工序名称', 80, 1, 1, '', '', 0, 0, 6),
    ('scjjcountgl', 'F_goodName', '产品名称', 80, 1, 1, '', '', 0, 0, 7),
    ('scjjcountgl', 'F_type', '产品类型', 62, 1, 1, '', '', 0, 0, 8),
    ('scjjcountgl', 'F_spec', '产品规格', 62, 1, 1, '', '', 0, 0, 9),
    ('scjjcountgl', 'F_unit', '单位', 40, 1, 1, '', '', 0, 0, 10),
    ('scjjcountgl', 'F_Amount', '数量', 60, 1, 1, '', '', 2, 2, 11),
    ('scjjcountgl', 'F_Price', '计件单价', 62, 1, 1, '', '', 0, 2, 12),
    ('scjjcountgl', 'F_TotalPrice', '计件金额', 72, 1, 1, '', '', 2, 2, 13),
    ('scjjcountgl', 'F_EditDate', '制单日期', 78, 1, 1, '', '', 0, 0, 14),
    ('scjjcountgl', 'F_Mem', '备注信息', 120, 1, 1, '', '', 0, 0, 15),
    ('dlggxxz', 'F_gxCode', '工序编号', 70, 1, 1, '', '', 0, 0, 0),
    ('dlggxxz', 'F_Name', '工序名称', 100, 1, 1, '', '', 0, 0, 1),
    ('dlggxxz', 'F_GoodName', '商品名称', 100, 1, 1, '', '', 0, 0, 2),
    ('dlggxxz', 'F_type', '类型', 70, 1, 1, '', '', 0, 0, 3),
    ('dlggxxz', 'F_spec', '规格', 70, 1, 1, '', '', 0, 0, 4),
    ('dlggxxz', 'F_unit', '单位', 50, 1, 1, '', '', 0, 0, 5),
    ('dlggxxz', 'F_Price', '计件单价', 70, 1, 1, '', '', 0, 2, 6),
    ('dlggxxz', 'F_Mem', '备注', 150, 1, 1, '', '', 0, 0, 7);
