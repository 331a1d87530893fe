#include "catalogue/cataloguecommands.h"

#include "catalogue/addgood.h"
#include "catalogue/controls.h"
#include "catalogue/editgood.h"
#include "catalogue/search.h"
#include "core/failure.h"
#include "platform/failurerule.h"
#include "platform/platform.h"
#include "platform/windowactivation.h"

#include <memory>

CatalogueCommands::CatalogueCommands(Store& conn, Platform& platform)
    : m_conn(conn), m_platform(platform), m_activation(new WindowActivation(this)) {}

// The windows work on the shop's connection and must not outlive it.
CatalogueCommands::~CatalogueCommands() {
    delete m_addGood;
    delete m_editGood;
    delete m_search;
}

AddGood* CatalogueCommands::addGood() const {
    return m_addGood;
}

EditGood* CatalogueCommands::editGood() const {
    return m_editGood;
}

Search* CatalogueCommands::search() const {
    return m_search;
}

void CatalogueCommands::addGoods() {
    if (!m_addGood)
        m_addGood = new AddGood(m_conn, m_platform);
    showInFront(m_addGood);
}

void CatalogueCommands::editGoods() {
    const QString answer =
        m_platform.dialogs.askText(QStringLiteral("请输入商品编号"), QStringLiteral("修改"), QString());
    if (!m_editGood)
        m_editGood = new EditGood(m_conn, m_platform, *m_activation);
    m_editGood->showAndLookUp(answer);
}

// The keywords of a 查号 while the window is open are not searched for: the window keeps the
// list of its own keywords until it is closed.
void CatalogueCommands::searchGoods() {
    const QString keys =
        m_platform.dialogs.askText(QStringLiteral("请输入商品关键字"), QStringLiteral("查号"), QString());
    if (m_search) {
        showInFront(m_search);
        return;
    }
    auto search = std::make_unique<Search>(m_conn, keys);
    search->load();
    connect(search.get(), &Search::readFailed, this,
            [this](const QString& message) { runHandler(m_platform, [&] { throw Failure(message); }); });
    m_search = search.release();
    showInFront(m_search);
}

void CatalogueCommands::closeWindows() {
    for (QWidget* window :
         {static_cast<QWidget*>(m_addGood), static_cast<QWidget*>(m_editGood), static_cast<QWidget*>(m_search)}) {
        if (window)
            window->close();
    }
}
