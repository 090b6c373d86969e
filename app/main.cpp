#include "DesktopShell.h"
#include "LinuxVolumes.h"
#include "Options.h"
#include "PosixRights.h"
#include "QtDialogs.h"
#include "SystemClock.h"

#include <QApplication>

#include <clocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Qt takes the user's locale for everything; the media library reads and writes its numbers
    // in the C locale's form and refuses to start otherwise. The program's own texts never
    // depend on it.
    std::setlocale(LC_NUMERIC, "C");
    app.setApplicationName(QStringLiteral("Tavrolin"));
    app.setDesktopFileName(QStringLiteral("tavrolin")); // the menu entry, so its icon is shown
    app.setQuitOnLastWindowClosed(false); // hiding the chooser must not end the program

    QtDialogs dialogs;
    DesktopShell shell;
    LinuxVolumes volumes;
    SystemClock clock;
    PosixRights rights;
    Options options({dialogs, shell, volumes, clock, rights});
    QObject::connect(&options, &Options::programEnd, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    if (!options.start())
        return 0;
    return app.exec();
}
