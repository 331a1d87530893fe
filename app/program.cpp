#include "app/program.h"

#include "platform/failurerule.h"
#include "platform/platform.h"
#include "statistics/salesreport.h"
#include "statistics/salestotals.h"

#include <QAction>
#include <QApplication>

Program::Program(Platform& platform)
    : m_platform(platform), m_main(std::make_unique<Main>(platform)),
      m_catalogue(std::make_unique<CatalogueCommands>(*m_main, platform)),
      m_backups(std::make_unique<BackupScheduler>(platform.dialogs, [this] { return tillIsIdle(); })) {
    connectCommands();
}

Program::~Program() = default;

bool Program::start() {
    if (!m_main->startUp())
        return false;
    m_main->show();
    startBackups();
    return true;
}

void Program::startBackups() {
    const QString path = m_main->conn.path();
    m_tillLock = TillLock::holdShared(path);
    m_backups->startUp(path, m_platform.clock.now().date());
    QObject::connect(m_main.get(), &Main::settled, m_backups.get(),
                     [this] { m_backups->settled(m_platform.clock.now().date()); });
}

// A box shown between two scans would take the next scan's Enter; one shown over another box
// would stack on a handler that is waiting.
bool Program::tillIsIdle() const {
    return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr &&
           m_main->isBetweenSales();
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
