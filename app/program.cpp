#include "app/program.h"

#include "platform/failurerule.h"
#include "platform/platform.h"
#include "settings/printersettings.h"
#include "statistics/salesreport.h"
#include "statistics/salestotals.h"

#include <QAction>

Program::Program(Platform& platform)
    : m_platform(platform), m_main(std::make_unique<Main>(platform)),
      m_catalogue(std::make_unique<CatalogueCommands>(*m_main, platform)) {
    connectCommands();
}

Program::~Program() = default;

bool Program::start() {
    // A printer key with a value it does not take is reported now, not at the first sale.
    if (!runHandler(m_platform, [] { readPrinterSettings(); }))
        return false;
    if (!m_main->startUp())
        return false;
    m_main->show();
    return true;
}

void Program::connectCommands() {
    // The catalogue (添加, 查号, 编辑) and statistics (显示, 打印) commands are connected here.
    QObject::connect(m_main->addGoodsCommand, &QAction::triggered, m_catalogue.get(),
                     [this] { runHandler(m_platform, [this] { m_catalogue->addGoods(); }); });
    QObject::connect(m_main->searchGoodsCommand, &QAction::triggered, m_catalogue.get(),
                     [this] { runHandler(m_platform, [this] { m_catalogue->searchGoods(); }); });
    QObject::connect(m_main->editGoodsCommand, &QAction::triggered, m_catalogue.get(),
                     [this] { runHandler(m_platform, [this] { m_catalogue->editGoods(); }); });
    QObject::connect(m_main->showTotalsCommand, &QAction::triggered, m_main.get(), [this] {
        runHandler(m_platform, [this] { showSalesTotals(m_main->conn, m_platform.clock, m_platform.dialogs); });
    });
    QObject::connect(m_main->printReportCommand, &QAction::triggered, m_main.get(), [this] {
        runHandler(m_platform,
                   [this] { printSalesReport(m_main->conn, m_platform.printer, m_platform.clock, m_main->Manager); });
    });
}
