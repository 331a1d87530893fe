#include "platform/widgets.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cmath>
#include <limits>

namespace {

int pixels(int twipsValue) {
    return int(std::lround(twipsValue / 15.0));
}

// Enter and the keypad's Enter press a focused button as Space does. The toolkit does this
// only for default buttons, and these windows have none: Enter in a box presses nothing.
class EnterPressesButton final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A held key presses once, as Space does.
        if (key->isAutoRepeat())
            return true;
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
};

// Hands the work to the event loop once the first paint event has passed; then goes.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* window, QObject* context, std::function<void()> work)
        : QObject(window), m_context(context), m_work(std::move(work)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_work && m_context) {
            QTimer::singleShot(0, m_context, std::move(m_work));
            m_work = nullptr;
            watched->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> m_context;
    std::function<void()> m_work;
};

} // namespace

void runAfterFirstPaint(QWidget* window, QObject* context, std::function<void()> work) {
    window->installEventFilter(new FirstPaintWatch(window, context, std::move(work)));
}

QRect twips(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

QSize twipsSize(int width, int height) {
    return {pixels(width), pixels(height)};
}

QFont chineseFont(const QString& face, double points) {
    QFont font;
    font.setFamilies({face, QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setWeight(QFont::Normal);
    return font;
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

namespace {

const char* const frameProperty = "corvaneAccessibleFrame";

// A plain widget made a top-level window is a "client" area to assistive technology, which
// a screen reader announces as a filler, not as a window: marked ones are frames, named by
// their titles as a main window is.
QAccessibleInterface* accessibleFrame(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow() || !widget->property(frameProperty).toBool())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void makeFixedDialogWindow(QWidget* window, QSize clientSize) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFrame);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    window->setProperty(frameProperty, true);
    window->setFixedSize(clientSize);
}

void setUpReportList(QTreeWidget* list, const QStringList& keys) {
    list->setColumnCount(int(keys.size()));
    list->setHeaderLabels(keys);
    setUpReportView(list);
}

void setUpReportView(QTreeView* list) {
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    // The one further display option: a row is selected and focused as a whole.
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
}

int keyedColumn(const QTreeView* list, const QString& key) {
    const QAbstractItemModel* model = list->model();
    for (int column = 0; model && column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == key)
            return column;
    }
    return -1;
}

int keyedColumn(const QTreeWidget* list, const QString& key) {
    const QTreeWidgetItem* header = list->headerItem();
    for (int column = 0; column < header->columnCount(); ++column) {
        if (header->text(column) == key)
            return column;
    }
    return -1;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry, const QFont& font) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(geometry);
    label->setFont(font);
    return label;
}

QLineEdit* makeBox(QWidget* parent, const char* name, const QString& accessibleName, const QRect& geometry,
                   const QFont& font) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setAccessibleName(accessibleName);
    // The toolkit cuts a box's text at 32,767 characters; these boxes have no limit.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setGeometry(geometry);
    box->setFont(font);
    return box;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                        const QFont& font) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(geometry);
    button->setFont(font);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->installEventFilter(new EnterPressesButton(button));
    return button;
}
