-- Version 11: paying through the bank. The migration list adds t_employee.F_CardExempt and
-- wg_Month.F_BankFile and makes sys_BankFormat; a new database runs this after migrate10.sql.

-- the employee import takes the exemption of a card that is no UnionPay card
INSERT INTO cfg_import (F_tablename, F_iFlag, S_Field, F_FieldName, F_Field)
SELECT 'T_employee', 1, 'F_CardExempt', '非银联卡', '非银联卡'
WHERE NOT EXISTS (SELECT 1 FROM cfg_import WHERE F_tablename = 'T_employee' AND S_Field = 'F_CardExempt');

-- the bank formats are kept with the company settings: granted with 选项设置
INSERT INTO Limits (F_Code, F_Name, F_Flag)
SELECT '108', '银行代发格式', 1 WHERE NOT EXISTS (SELECT 1 FROM Limits WHERE F_Code = '108');
INSERT INTO PartLimit (F_PartCode, F_LmtCode)
SELECT p.F_PartCode, '108' FROM PartLimit p WHERE p.F_LmtCode = '104'
AND NOT EXISTS (SELECT 1 FROM PartLimit q WHERE q.F_PartCode = p.F_PartCode AND q.F_LmtCode = '108');
