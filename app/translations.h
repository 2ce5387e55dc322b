#pragma once

class QCoreApplication;

// Installs Qt's own Chinese translations (qtbase_zh_CN from Qt's translations folder) so that
// the standard dialogs, message box buttons and edit menus read in Chinese. False when they are
// not installed (Qt's texts then stay English).
bool loadQtTranslations(QCoreApplication *app);
