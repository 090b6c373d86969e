// Times the grid edition from pressing "List All Folders & Files" to the filled, painted grids.
//
//   window_bench DIR      (runs offscreen unless a display is given)

#include "DesktopShell.h"
#include "FlexGrid.h"
#include "FolderWalk.h"
#include "LinuxVolumes.h"
#include "PosixRights.h"
#include "QtDialogs.h"
#include "SystemClock.h"
#include "TavrolinMSF.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer walkTimer;
    walkTimer.start();
    sbBrowseAll(argv[1]); // warms the cache, as the walk benchmark does
    std::printf("the walk alone (warming the cache): %lld ms\n", (long long)walkTimer.elapsed());

    QtDialogs dialogs;
    DesktopShell shell(dialogs);
    LinuxVolumes volumes;
    SystemClock clock;
    PosixRights rights;
    TavrolinMSF window({dialogs, shell, volumes, clock, rights});
    window.Form_Load();
    window.show();
    app.processEvents();

    QEventLoop done;
    QObject::connect(&window, &MainWindowCore::listingFinished, &done, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    window.List_Folders_Click();
    done.exec();
    const qint64 listed = timer.elapsed();
    window.repaint();
    const qint64 painted = timer.elapsed();
    std::printf(
        "grid edition: %d folders, %d files; lists filled after %lld ms, painted after %lld ms\n",
        window.MSFlexGrid1->rows(), window.MSFlexGrid3->rows(), (long long)listed,
        (long long)painted);
    std::printf("window caption: %s\n", qPrintable(window.Label11->text()));

    // A file search with many hits, shown in the search-result list.
    window.Frame1->show();
    window.srchFolder->setText(QStringLiteral("."));
    timer.restart();
    window.SearchFiles_Click();
    const qint64 searched = timer.elapsed();
    window.repaint();
    std::printf("file search for \".\": %s in %lld ms, shown after %lld ms\n",
                qPrintable(window.Label1[7]->text().trimmed()), (long long)searched,
                (long long)timer.elapsed());
    return 0;
}
