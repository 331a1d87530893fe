#pragma once

class QCoreApplication;

// Qt's own Chinese strings, so that standard buttons read 确定, 是, 否, 取消 whatever the locale.
void installChineseTranslations(QCoreApplication& app);
