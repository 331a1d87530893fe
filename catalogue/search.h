#pragma once

#include <QWidget>

class QTreeWidget;
class Store;

// The goods-search window: the articles whose names hold the keywords Keys, in the order
// typed. The list is filled once, when the window is loaded, and never refreshed.
class Search final : public QWidget {
    Q_OBJECT
public:
    explicit Search(Store& conn);

    // Sets up the list and fills it with the articles that match Keys.
    void load();

    QString Keys;

private:
    QTreeWidget* bg = nullptr;
    Store& m_conn;
};

// The name pattern for keywords: each blank stands for any run of characters, and so do
// both ends. Nothing else is changed, so a "%" or "_" typed keeps its meaning.
QString namePattern(const QString& keys);
