-- Version 7: social insurance, the housing fund and income tax by cumulative withholding. The
-- migration list adds the columns and makes the tables sys_Insure, sys_TaxRate and wg_Special; a
-- new database runs this after migrate6.sql.

-- the monthly basic deduction
UPDATE SysInfo SET F_BasicDeduct = 5000 WHERE F_BasicDeduct = 0;

-- the employees kept so far have no document type yet: the editor and the tax workbook take a
-- resident identity number as 居民身份证, and ask for the type of any other number

-- the kinds every employer deducts; the rates and limits are the company's to set
INSERT INTO sys_Insure (F_Order, F_Name, F_EmpRate, F_CorpRate, F_Lower, F_Upper, F_Places, F_Up, F_Fund)
SELECT 1, '养老', 8, 16, 0, 0, 2, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM sys_Insure);
INSERT INTO sys_Insure (F_Order, F_Name, F_EmpRate, F_CorpRate, F_Lower, F_Upper, F_Places, F_Up, F_Fund)
SELECT 2, '医疗', 2, 8, 0, 0, 2, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM sys_Insure WHERE F_Order > 1);
INSERT INTO sys_Insure (F_Order, F_Name, F_EmpRate, F_CorpRate, F_Lower, F_Upper, F_Places, F_Up, F_Fund)
SELECT 3, '失业', 0.5, 0.5, 0, 0, 2, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM sys_Insure WHERE F_Order > 2);
INSERT INTO sys_Insure (F_Order, F_Name, F_EmpRate, F_CorpRate, F_Lower, F_Upper, F_Places, F_Up, F_Fund)
SELECT 4, '住房公积金', 5, 5, 0, 0, 0, 0, 1 WHERE NOT EXISTS (SELECT 1 FROM sys_Insure WHERE F_Order > 3);

-- the annual bracket table of withholding on wages in force since 2019
INSERT INTO sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick)
SELECT 1, 36000, 3, 0 WHERE NOT EXISTS (SELECT 1 FROM sys_TaxRate);
INSERT INTO sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick)
SELECT 2, 144000, 10, 2520 WHERE NOT EXISTS (SELECT 1 FROM sys_TaxRate WHERE F_Order > 1);
INSERT INTO sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick)
SELECT 3, 300000, 20, 16920 WHERE NOT EXISTS (SELECT 1 FROM sys_TaxRate WHERE F_Order > 2);
INSERT INTO sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick)
SELECT 4, 420000, 25, 31920 WHERE NOT EXISTS (SELECT 1 FROM sys_TaxRate WHERE F_Order > 3);
INSERT INTO sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick)
SELECT 5, 660000, 30, 52920 WHERE NOT EXISTS (SELECT 1 FROM sys_TaxRate WHERE F_Order > 4);
INSERT INTO sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick)
SELECT 6, 960000, 35, 85920 WHERE NOT EXISTS (SELECT 1 FROM sys_TaxRate WHERE F_Order > 5);
INSERT INTO sys_TaxRate (F_Order, F_Upper, F_Rate, F_Quick)
SELECT 7, 0, 45, 181920 WHERE NOT EXISTS (SELECT 1 FROM sys_TaxRate WHERE F_Order > 6);

-- the employee import learns the new columns
INSERT INTO cfg_import (F_tablename, F_iFlag, S_Field, F_FieldName, F_Field)
SELECT 'T_employee', 1, 'F_IDType', '证件类型', '证件类型'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import WHERE F_tablename = 'T_employee' AND S_Field = 'F_IDType');
INSERT INTO cfg_import (F_tablename, F_iFlag, S_Field, F_FieldName, F_Field)
SELECT 'T_employee', 1, 'F_SIBase', '社保基数', '社保基数'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import WHERE F_tablename = 'T_employee' AND S_Field = 'F_SIBase');
INSERT INTO cfg_import (F_tablename, F_iFlag, S_Field, F_FieldName, F_Field)
SELECT 'T_employee', 1, 'F_FundBase', '公积金基数', '公积金基数'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import WHERE F_tablename = 'T_employee' AND S_Field = 'F_FundBase');
INSERT INTO cfg_import (F_tablename, F_iFlag, S_Field, F_FieldName, F_Field)
SELECT 'T_employee', 1, 'F_FundFlag', '缴公积金', '缴公积金'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import WHERE F_tablename = 'T_employee' AND S_Field = 'F_FundFlag');
INSERT INTO cfg_import (F_tablename, F_iFlag, S_Field, F_FieldName, F_Field)
SELECT 'T_employee', 1, 'F_Tax60k', '6万元减除', '6万元减除'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import WHERE F_tablename = 'T_employee' AND S_Field = 'F_Tax60k');

-- two new commands: 社保与个税设置 under the system menu and 专项附加扣除 under the payroll menu; the
-- roles that hold the options and the monthly wage table hold them
INSERT INTO Limits (F_Code, F_Name, F_Flag)
SELECT '107', '社保与个税设置', 1 WHERE NOT EXISTS (SELECT 1 FROM Limits WHERE F_Code = '107');
INSERT INTO Limits (F_Code, F_Name, F_Flag)
SELECT '310', '专项附加扣除', 1 WHERE NOT EXISTS (SELECT 1 FROM Limits WHERE F_Code = '310');
INSERT INTO PartLimit (F_PartCode, F_LmtCode)
SELECT F_PartCode, '107' FROM PartLimit p WHERE F_LmtCode = '104'
AND NOT EXISTS (SELECT 1 FROM PartLimit q WHERE q.F_PartCode = p.F_PartCode AND q.F_LmtCode = '107');
INSERT INTO PartLimit (F_PartCode, F_LmtCode)
SELECT F_PartCode, '310' FROM PartLimit p WHERE F_LmtCode = '305'
AND NOT EXISTS (SELECT 1 FROM PartLimit q WHERE q.F_PartCode = p.F_PartCode AND q.F_LmtCode = '310');

-- the import of the tax client's special deductions (command 508) and its columns
INSERT INTO Limits (F_Code, F_Name, F_Flag)
SELECT '508', '导入专项附加扣除', 1 WHERE NOT EXISTS (SELECT 1 FROM Limits WHERE F_Code = '508');
INSERT INTO PartLimit (F_PartCode, F_LmtCode)
SELECT F_PartCode, '508' FROM PartLimit p WHERE F_LmtCode = '507'
AND NOT EXISTS (SELECT 1 FROM PartLimit q WHERE q.F_PartCode = p.F_PartCode AND q.F_LmtCode = '508');
INSERT INTO cfg_import (F_tablename, F_iFlag, S_Field, F_FieldName, F_Field)
SELECT 'wg_Special', 1, c.S_Field, c.F_FieldName, c.F_Field FROM (
    SELECT 1 AS n, 'F_Code' AS S_Field, '员工编号' AS F_FieldName, '工号' AS F_Field
    UNION ALL SELECT 2, 'F_Name', '员工姓名', '*姓名'
    UNION ALL SELECT 3, 'F_Month', '税款所属月份', '税款所属月份'
    UNION ALL SELECT 4, 'F_Child', '累计子女教育', '累计子女教育'
    UNION ALL SELECT 5, 'F_Study', '累计继续教育', '累计继续教育'
    UNION ALL SELECT 6, 'F_Loan', '累计住房贷款利息', '累计住房贷款利息'
    UNION ALL SELECT 7, 'F_Rent', '累计住房租金', '累计住房租金'
    UNION ALL SELECT 8, 'F_Elder', '累计赡养老人', '累计赡养老人'
    UNION ALL SELECT 9, 'F_Infant', '累计3岁以下婴幼儿照护', '累计3岁以下婴幼儿照护'
    UNION ALL SELECT 10, 'F_Pension', '累计个人养老金', '累计个人养老金'
    UNION ALL SELECT 11, 'F_Mem', '备注', '备注'
) c WHERE NOT EXISTS (SELECT 1 FROM cfg_import WHERE F_tablename = 'wg_Special') ORDER BY c.n;
