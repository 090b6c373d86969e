#include "PlatformTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run :
         {runClockAndRightsTests, runVolumesTests, runFolderStackTests, runFolderWatchTests,
          runFolderTreeCopyTests, runQtDialogsTests, runDesktopShellTests})
        failures += run(argc, argv);
    return failures;
}
