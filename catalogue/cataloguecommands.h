#pragma once

#include <QObject>
#include <QPointer>

class AddGood;
class EditGood;
class Search;
class Store;
class WindowActivation;
struct Platform;

// The 商品 menu's commands and the one instance of each catalogue window. The windows
// have no owner window, so that the terminal window stays usable beside them.
class CatalogueCommands final : public QObject {
    Q_OBJECT
public:
    CatalogueCommands(Store& conn, Platform& platform);
    ~CatalogueCommands() override;

    // 添加: opens the add-goods window, or brings it to the front as it is.
    void addGoods();
    // 编辑: asks for a goods number and shows the edit-goods window for it.
    void editGoods();
    // 查号: asks for keywords and opens the search window; an open one is only brought
    // to the front with its earlier list.
    void searchGoods();

    // The open windows; null when closed.
    AddGood* addGood() const;
    EditGood* editGood() const;
    Search* search() const;

    // Closes the open windows, as the terminal window closes.
    void closeWindows();

private:
    Store& m_conn;
    Platform& m_platform;
    WindowActivation* m_activation;
    QPointer<AddGood> m_addGood;
    QPointer<EditGood> m_editGood;
    QPointer<Search> m_search;
};
