-- Version 10: looking up the change log (变更记录) needs its own right, which the administrator
-- grants to the roles that may (no role holds it at first).
INSERT INTO Limits (F_Code, F_Name, F_Flag)
SELECT '509', '变更记录', 1 WHERE NOT EXISTS (SELECT 1 FROM Limits WHERE F_Code = '509');
