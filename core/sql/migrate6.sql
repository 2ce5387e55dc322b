-- Version 6: the tax month (税款所属月份) of each monthly wage table, F_TaxMonth of wg_Month (the
-- column is added by the migration list). A database of version 5 is brought here; a new database
-- runs this after migrate5.sql, when there is no table yet.

-- the tables made before: their wages are taken as paid in the month after the wage month
UPDATE wg_Month SET F_TaxMonth = CAST(CASE WHEN F_Month = 12 THEN (F_Year + 1) * 100 + 1
                                           ELSE F_Year * 100 + F_Month + 1 END AS TEXT)
WHERE F_TaxMonth = '';
