-- Version 5: fed items of a month (the column F_fed of Sys_wgcols, added by the migration list) and
-- a unit price that is no longer added up in a footer.
-- A database of version 4 is brought here; a new database runs this after migrate3.sql.

-- 工价 of the products and processes window is a unit price, never a sum
UPDATE cfg_Grid SET F_FooterType = 0 WHERE F_name = 'goodman' AND F_FieldName = 'F_Price' AND F_FooterType = 2;
