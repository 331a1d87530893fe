#pragma once

#include "core/scalelabel.h"

#include <QString>

// The label scale's keys of Config.ini in the program folder, read and never written back:
// 电子秤条码 (the label formats, core/scalelabel.h) and 电子秤编号前缀 (digits before every
// PLU). Absent or empty keys give no formats. Throws Failure naming the key and its value,
// with the reason: "Config.ini 设置有误: 电子秤条码=21,13 (第 1 个格式 …)".
ScaleLabels readScaleLabels(const QString& folder);
