-- Version 8: closing a paid month (结账). The migration list adds F_Closed, F_ClosedBy and
-- F_ClosedAt to wg_Month; a new database runs this after migrate7.sql.

-- reopening a closed month needs its own right, which the administrator grants to the roles that
-- may (no role holds it at first)
INSERT INTO Limits (F_Code, F_Name, F_Flag)
SELECT '311', '结账管理', 1 WHERE NOT EXISTS (SELECT 1 FROM Limits WHERE F_Code = '311');
