#pragma once

class QWidget;

// 压缩修复 (command 503, no window): closes the desktop and the other child windows of the main
// window (owner), compacts the open database and reports "压缩数据库成功！" or
// "压缩数据库失败！" with the cause; 导航窗体 brings the desktop back.
void RunCompactCommand(QWidget *owner);
