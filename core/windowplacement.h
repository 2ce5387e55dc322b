#pragma once

class QWidget;

// How DispFormPos places a window.
enum FormPlace { PlaceDialog = 1, PlaceList = 2 };

// Places and sizes a window before it is first shown: kind 1 dialogs and editors (centred at
// their own size), kind 2 list, statistics and main windows (large, centred on the screen).
void DispFormPos(QWidget *form, int kind);

// Centres a dialog on the window that owns it (placed as kind 1 when it has no visible owner).
void CentreOnOwner(QWidget *form);

// Moves a window, and shrinks it when it is larger, so that it lies fully inside the available
// area of its screen (its frame included once it is shown).
void KeepInsideScreen(QWidget *form);
