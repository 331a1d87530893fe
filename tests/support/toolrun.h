#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

// What a companion tool's command wrote and returned, run in the test's own process.
struct ToolRun {
    int status = -1;
    QStringList out; // its lines
    QString err;
};

// Runs the command with its standard output and error captured.
ToolRun runToolInProcess(const std::function<int(std::FILE* out, std::FILE* err)>& command);
