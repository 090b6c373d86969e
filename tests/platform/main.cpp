/*
 * Runs the test classes one after another in one process and returns the sum of their results.
 */
#include "PlatformTests.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    for (auto run : {runClockAndRightsTests, runVolumesTests, runFolderPathsTests,
                     runFolderStackTests, runFolderWatchTests, runFolderTreeCopyTests})
        failures += run(argc, argv);
    return failures;
}
