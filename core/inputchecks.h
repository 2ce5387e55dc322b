#pragma once
#include <QString>

// What the program accepts as a picture file and as an e-mail address.

// 1 for .bmp, 2 for .jpg/.jpeg, 3 for .gif, 0 otherwise (extension compared in lower case).
int GetPictureType(const QString &fileName);
// True when text is a plausible e-mail address by the program's own rule.
bool IsValidEmail(const QString &text);
