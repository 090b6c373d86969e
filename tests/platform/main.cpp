#include "PlatformTests.h"

#include <QApplication>

#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--volumes-child") == 0)
        return volumesChild(argc, argv);
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {runClockAndRightsTests, runVolumesTests, runFolderTreeCopyTests,
                     runQtDialogsTests, runDesktopShellTests})
        failures += run(argc, argv);
    return failures;
}
