#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class Store;
struct Platform;

// The add-goods window: enters one new article after another into the goods table.
// Closing it drops what its boxes held.
class AddGood final : public QWidget {
    Q_OBJECT
public:
    AddGood(Store& conn, Platform& platform);

private:
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    void createControls();
    void addArticle();

    Store& m_conn;
    Platform& m_platform;
};
