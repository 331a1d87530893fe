#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QWindow;
class Store;
class WindowActivation;
struct Platform;

// The edit-goods window: changes the name and price of the article whose number Text1
// holds, or deletes it. Every time the user comes to this window from another window of
// the program the article is looked up afresh.
class EditGood final : public QWidget {
    Q_OBJECT
public:
    EditGood(Store& conn, Platform& platform, WindowActivation& activation);

    // Sets Text1 to the goods number as typed, shows the window or brings it to the front,
    // and looks the article up once it is active.
    void showAndLookUp(const QString& goodsNumber);

private:
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

    void createControls();
    void activated(QWindow* window, bool fromAnotherWindow);
    void queueLookUp();
    void lookUpArticle();
    void storeChanges();
    void deleteArticle();

    Store& m_conn;
    Platform& m_platform;
    // Set by showAndLookUp until the window has the focus: a window that was not yet
    // shown, or that the window manager activates late, is still looked up once.
    bool m_lookUpWhenActive = false;
};
