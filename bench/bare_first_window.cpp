// The reference of bench_first_window: a bare Qt window, up to its first paint, then
// the process ends. A main window with a menu bar and a status line, so that its
// paint loads the fonts as any window with text does; nothing of the program. Prints
// the CPU time and the peak memory by then, as bench_first_window does; run both
// under callgrind or /usr/bin/time -v for the whole process, loader included, e.g.
//   valgrind --tool=callgrind bare_first_window
//   valgrind --tool=callgrind bench_first_window

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Ends the process once the main window has been painted.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && qobject_cast<QMainWindow*>(watched)) {
            seen_ = true;
            QTimer::singleShot(0, [] {
                struct rusage u {};
                getrusage(RUSAGE_SELF, &u);
                const double cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                                   double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
                std::printf("first window painted: cpu %.3f s, peak memory %.1f MB\n", cpu,
                            double(u.ru_maxrss) / 1024.0);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FirstPaint watch;
    application.installEventFilter(&watch);
    QMainWindow window;
    for (const char16_t* title : {u"ファイル", u"編集", u"表示", u"ウィンドウ", u"ヘルプ"})
        window.menuBar()->addMenu(QString::fromUtf16(title));
    window.statusBar()->showMessage(QStringLiteral("準備完了"));
    window.resize(1024, 700);
    window.show();
    return QApplication::exec();
}
