#pragma once
class DBGridEh;

// Draws the rows of employees who have left (F_useFlag 1) in red on the button-face colour.
void markLeftEmployees(DBGridEh *grid);
