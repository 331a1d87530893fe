// endtoend_scan: the shipped till, `corvane` itself, under a virtual X server, measured from
// outside as the cashier meets it: the goods number typed by XTest key events into the
// till's window, and the time from the Return key to the last repaint it causes, which
// XDamage reports. Two tills run side by side on one server, each pinned to the same two
// cores, one with 500 pending lines (the case) and one with 10 (the floor), scanning in
// turns.
#include "benchshop.h"
#include "cases.h"
#include "pairedtiming.h"
#include "shopdata.h"
#include "support/xvfb.h"

#include "backup/backupfiles.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sched.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The X server of this case, started when first asked for.
Xvfb& xServer() {
    static Xvfb server(QStringLiteral("1280x1024x24"));
    return server;
}

// One connection to the X server: finds the tills' windows, types into them, and hears of
// their repaints.
class XSide {
public:
    explicit XSide(const QString& display) {
        m_display = XOpenDisplay(display.toLocal8Bit().constData());
        if (!m_display)
            throw std::runtime_error("cannot open the X display");
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(m_display, &m_damageEvent, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTest");
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error))
            throw std::runtime_error("the X server has no XDamage");
    }
    ~XSide() { XCloseDisplay(m_display); }
    XSide(const XSide&) = delete;
    XSide& operator=(const XSide&) = delete;

    // The mapped top-level window of the process, once it has one.
    std::optional<Window> windowOf(qint64 pid) {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::optional<Window> found;
        if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
            return found;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* value = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &value) == Success &&
                value) {
                if (items == 1 && qint64(*reinterpret_cast<unsigned long*>(value)) == pid)
                    found = children[i];
                XFree(value);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Damage watch(Window window) {
        const Damage damage = XDamageCreate(m_display, window, XDamageReportRawRectangles);
        XSync(m_display, False);
        return damage;
    }

    // Without a window manager both tills open at the centre of the screen, one over the
    // other; a window that another covers is not drawn, and so tells no repaint.
    void moveTo(Window window, int left) {
        XMoveWindow(m_display, window, left, 0);
        XSync(m_display, False);
    }

    void focus(Window window) {
        XSetInputFocus(m_display, window, RevertToParent, CurrentTime);
        XSync(m_display, False);
    }

    void pressAndRelease(KeySym key) {
        press(key);
        release(key);
    }
    void press(KeySym key) { XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True, CurrentTime); }
    void release(KeySym key) { XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), False, CurrentTime); }
    void flush() { XFlush(m_display); }

    // The time of the last repaint of a burst that begins within the first wait: the burst
    // ends once the window has stayed unchanged for the quiet time. Empty when nothing came.
    std::optional<Clock::time_point> lastRepaint(Damage damage, std::chrono::milliseconds firstWait,
                                                 std::chrono::milliseconds quiet) {
        std::optional<Clock::time_point> last;
        const Clock::time_point start = Clock::now();
        while (true) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == m_damageEvent + XDamageNotify &&
                    reinterpret_cast<XDamageNotifyEvent*>(&event)->damage == damage)
                    last = Clock::now();
            }
            const Clock::time_point deadline = last ? *last + quiet : start + firstWait;
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                break;
            pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
            poll(&descriptor, 1, int(left / 1000) + 1);
        }
        XDamageSubtract(m_display, damage, None, None);
        return last;
    }

    // Lets the window settle: waits until it has not changed for the quiet time.
    void settle(Damage damage) { lastRepaint(damage, std::chrono::milliseconds(60), std::chrono::milliseconds(60)); }

private:
    Display* m_display = nullptr;
    int m_damageEvent = 0;
};

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(what);
}

// The shipped till in a program folder of its own (it reads Config.ini and its database
// beside its program file), pinned to cores 0 and 1, with a pending sale of so many lines.
class TillUnderX {
public:
    TillUnderX(qint64 articles, int lines, int left, XSide& x, const QString& display) : m_folder(articles), m_x(x) {
        const QString program = QDir(m_folder.path()).filePath(QStringLiteral("corvane"));
        check(QFile::copy(QStringLiteral(CORVANE_TILL_PROGRAM), program), "cannot copy the till");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        m_till.setProcessEnvironment(environment);
        m_till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_till.setStandardOutputFile(QProcess::nullDevice());
        m_till.setChildProcessModifier([] {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            CPU_SET(0, &cores);
            CPU_SET(1, &cores);
            sched_setaffinity(0, sizeof(cores), &cores);
        });
        m_till.start(program, {});
        check(m_till.waitForStarted(), "the till did not start");
        const Clock::time_point start = Clock::now();
        while (!(m_window = x.windowOf(m_till.processId()))) {
            check(secondsSince(start) < 60 && m_till.state() == QProcess::Running, "the till showed no window");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_damage = x.watch(*m_window);
        x.moveTo(*m_window, left);
        // The day's copy and its check run once the window is painted: the scans wait for them.
        const QString copy = dailyCopyPath(m_folder.databasePath(), QDate::currentDate());
        while (!QFile::exists(copy)) {
            check(secondsSince(start) < 300 && m_till.state() == QProcess::Running, "the day's copy never came");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        arrangePendingSale(articles, lines);
        const qint64 scanned = shopdata::pendingArticle(articles, lines, lines / 2);
        m_digits = shopdata::goodsNumberDigits(scanned);
        m_number = shopdata::goodsNumber(scanned);
        // Start-up leaves the focus on the list; one Tab moves it into the goods number box.
        x.focus(*m_window);
        x.settle(m_damage);
        x.pressAndRelease(XK_Tab);
        x.flush();
        x.settle(m_damage);
    }

    ~TillUnderX() {
        m_till.terminate();
        if (!m_till.waitForFinished(10000))
            m_till.kill();
        m_till.waitForFinished(10000);
    }

    // Types the goods number, then times Return to the repaint; the focus comes to this
    // till's window first and the window settles before the key.
    double scan() {
        m_x.focus(*m_window);
        for (QChar digit : m_digits)
            m_x.pressAndRelease(XK_0 + digit.digitValue());
        m_x.flush();
        m_x.settle(m_damage);
        const Clock::time_point pressed = Clock::now();
        m_x.press(XK_Return);
        m_x.flush();
        const std::optional<Clock::time_point> painted =
            m_x.lastRepaint(m_damage, std::chrono::milliseconds(2000), std::chrono::milliseconds(25));
        m_x.release(XK_Return);
        m_x.flush();
        check(painted.has_value(), "the till did not repaint after Return");
        ++m_scans;
        return std::chrono::duration<double>(*painted - pressed).count();
    }

    // The scanned line counted up once per scan, and the sale kept its lines.
    bool countedEveryScan(int lines) const {
        sqlite3* db = nullptr;
        bool counted = false;
        if (sqlite3_open_v2(QFile::encodeName(m_folder.databasePath()).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* query = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*), sum(CASE WHEN 商品编号 = ? THEN 数量 END) FROM 临时", -1, &query,
                               nullptr);
            sqlite3_bind_double(query, 1, m_number);
            if (sqlite3_step(query) == SQLITE_ROW)
                counted = sqlite3_column_int(query, 0) == lines && sqlite3_column_int(query, 1) == 1 + m_scans;
            sqlite3_finalize(query);
        }
        sqlite3_close(db);
        return counted;
    }

private:
    // Written into the till's file while it runs, as a second till on the file would; its
    // first scan lists them all.
    void arrangePendingSale(qint64 articles, int lines) {
        sqlite3* db = nullptr;
        check(sqlite3_open(QFile::encodeName(m_folder.databasePath()).constData(), &db) == SQLITE_OK,
              "cannot open the till's file");
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO 临时 (商品编号, 操作员, 数量) VALUES (?, 'Default', 1)", -1, &insert,
                           nullptr);
        for (int line = 0; line < lines; ++line) {
            sqlite3_bind_double(insert, 1, shopdata::goodsNumber(shopdata::pendingArticle(articles, lines, line)));
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        const bool committed = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        check(committed, "cannot arrange the pending sale");
    }

    ShopFolder m_folder;
    XSide& m_x;
    QProcess m_till;
    std::optional<Window> m_window;
    Damage m_damage = 0;
    QString m_digits;
    double m_number = 0;
    int m_scans = 0;
};

void endToEndScan(benchmark::State& state, qint64 articles, int lines, int floorLines) {
    if (xServer().display().isEmpty()) {
        state.SkipWithError(
            (QStringLiteral("no X server could be started: ") + xServer().failure()).toUtf8().constData());
        for (auto _ : state) {
        }
        return;
    }
    try {
        XSide x(xServer().display());
        TillUnderX till(articles, lines, 0, x, xServer().display());
        TillUnderX floor(articles, floorLines, 640, x, xServer().display());
        // The first scan of each lists the whole pending sale.
        for (int warmUp = 0; warmUp < 3; ++warmUp) {
            till.scan();
            floor.scan();
        }
        PairedTiming timing;
        int turn = 0;
        for (auto _ : state) {
            double caseSeconds = 0;
            double floorSeconds = 0;
            if (turn++ % 2 == 0) {
                caseSeconds = till.scan();
                floorSeconds = floor.scan();
            } else {
                floorSeconds = floor.scan();
                caseSeconds = till.scan();
            }
            timing.add(state, caseSeconds, floorSeconds);
        }
        if (!till.countedEveryScan(lines) || !floor.countedEveryScan(floorLines))
            state.SkipWithError("a till did not count its line up once per scan");
        timing.report(state);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

} // namespace

void registerEndToEnd(qint64 articles) {
    benchmark::RegisterBenchmark(
        QStringLiteral("endtoend_scan/articles:%1/lines:500_vs_10").arg(articles).toUtf8().constData(), endToEndScan,
        articles, 500, 10)
        ->UseManualTime()
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
}
