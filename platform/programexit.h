#pragma once

// Ends the program's run with an exit status, once the current handler has returned.
class ProgramExit {
public:
    virtual ~ProgramExit() = default;
    virtual void endProgram(int status) = 0;
};
