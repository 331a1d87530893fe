#pragma once

#include <QWidget>

class QTreeView;
class Store;

// The goods-search window: the articles whose names hold the keywords Keys, in the order
// typed. The search runs once, when the window is loaded, and is never run again; the list
// reads its rows' texts a page at a time as it shows them.
class Search final : public QWidget {
    Q_OBJECT
public:
    Search(Store& conn, const QString& Keys);

    // Sets up the list and fills it with the articles that match Keys: counts them all and
    // reads the first page (throws Failure).
    void load();

    // The keywords exactly as typed.
    const QString Keys;

signals:
    // A page of the list could not be read as the list showed it.
    void readFailed(const QString& message);

private:
    QTreeView* bg = nullptr;
    Store& m_conn;
};

// The name pattern for keywords: each blank stands for any run of characters, and so do
// both ends. Nothing else is changed, so a "%" or "_" typed keeps its meaning.
QString namePattern(const QString& keys);
