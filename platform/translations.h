#pragma once

class QCoreApplication;
class QString;

// Qt's own Chinese strings, so that standard buttons read 确定, 是, 否, 取消 whatever the locale:
// the copy in the program folder's translations/, else the system's.
void installChineseTranslations(QCoreApplication& app, const QString& programFolder);
