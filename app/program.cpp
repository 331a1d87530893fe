#include "app/program.h"

#include "platform/platform.h"

Program::Program(Platform& platform) : m_platform(platform), m_main(std::make_unique<Main>(platform)) {
    connectCommands();
}

Program::~Program() = default;

bool Program::start() {
    if (!m_main->startUp())
        return false;
    m_main->show();
    return true;
}

void Program::connectCommands() {
    // The catalogue (添加, 查号, 编辑) and statistics (显示, 打印) commands are connected here.
}
