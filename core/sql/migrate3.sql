-- Version 3: the work types and the time-rate records.
-- A database of version 2 is brought here; a new database runs this after migrate2.sql.

-- no version before this one had these layouts: a database that was set back to an older version
-- and brought up again gets them once
DELETE FROM cfg_Grid WHERE F_name IN ('gztypeset', 'scjscountgl');

-- grid layout of the work type list
INSERT INTO cfg_Grid (F_name, F_FieldName, F_Caption, F_Width, F_Visible, F_ReadOnly, F_DisplayFormat, F_FooterValue, F_FooterType, F_Alignment, F_Order) VALUES
    ('gztypeset', 'F_name', '工种', 120, 1, 1, '', '', 0, 0, 0),
    ('gztypeset', 'F_price', '计时单价', 80, 1, 1, '', '', 0, 2, 1),
    ('gztypeset', 'F_unit', '时间(单位)', 80, 1, 1, '', '', 0, 0, 2),
    ('gztypeset', 'F_memo1', '备注', 200, 1, 1, '', '', 0, 0, 3);

-- grid layout of the time-rate records
INSERT INTO cfg_Grid (F_name, F_FieldName, F_Caption, F_Width, F_Visible, F_ReadOnly, F_DisplayFormat, F_FooterValue, F_FooterType, F_Alignment, F_Order) VALUES
    ('scjscountgl', 'F_SCdate', '生产日期', 78, 1, 1, '', '合计', 1, 0, 0),
    ('scjscountgl', 'F_shengchanCode', '生产单号', 80, 1, 1, '', '', 0, 0, 1),
    ('scjscountgl', 'F_EmpCode', '员工工号', 62, 1, 1, '', '', 0, 0, 2),
    ('scjscountgl', 'F_empName', '员工姓名', 62, 1, 1, '', '', 0, 0, 3),
    ('scjscountgl', 'F_Dept', '部门', 70, 1, 1, '', '', 0, 0, 4),
    ('scjscountgl', 'F_GZtype', '工种', 70, 1, 1, '', '', 0, 0, 5),
    ('scjscountgl', 'F_JSunit', '计时单位', 56, 1, 1, '', '', 0, 0, 6),
    ('scjscountgl', 'F_JSprice', '计时单价', 62, 1, 1, '', '', 0, 2, 7),
    ('scjscountgl', 'F_amount', '生产用时', 62, 1, 1, '', '', 2, 2, 8),
    ('scjscountgl', 'F_totalprice', '计时金额', 72, 1, 1, '', '', 2, 2, 9),
    ('scjscountgl', 'F_memo1', '备注', 120, 1, 1, '', '', 0, 0, 10);
