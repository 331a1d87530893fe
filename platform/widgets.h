#pragma once

#include <QFont>
#include <QRect>
#include <QStringList>

#include <functional>

class QLabel;
class QObject;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QWidget;

// Layouts are given in twips: 1440 to the inch, 15 to a pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height);
QSize twipsSize(int width, int height);

// A font by face and size in points. Faces named for Chinese Windows systems are missing
// on Linux, so a CJK face that exists follows as the fallback.
QFont chineseFont(const QString& face, double points);

// Runs work once the window's first paint has been handled, in the context's thread; nothing
// when the context is gone by then.
void runAfterFirstPaint(QWidget* window, QObject* context, std::function<void()> work);

// Puts a top-level window in the centre of the screen it is on.
void centreOnScreen(QWidget* window);

// A fixed-size top-level window with a close box and no minimise or maximise button, which
// assistive technology sees as a window (a frame) named by its title.
void makeFixedDialogWindow(QWidget* window, QSize clientSize);

// A list in report view whose columns are addressed by key; each column's key is its caption.
void setUpReportList(QTreeWidget* list, const QStringList& keys);
// The same display options for a list whose rows and captions come from its model.
void setUpReportView(QTreeView* list);
// The position of the column with this key; -1 when there is none.
int keyedColumn(const QTreeWidget* list, const QString& key);
int keyedColumn(const QTreeView* list, const QString& key);

// Controls that carry their given name as objectName, placed and in their font.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, const QFont& font);
// A text box with the name screen readers announce for it, and no length limit.
QLineEdit* makeBox(QWidget* parent, const char* name, const QString& accessibleName, const QRect& geometry,
                   const QFont& font);
// A button that Enter in a box never presses: there is no default button. Enter on the
// focused button presses it, as Space does.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                        const QFont& font);
