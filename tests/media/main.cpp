/*
 * Runs the test classes in turn under one QApplication and returns their summed failures.
 */
#include "MediaTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {runMediaPanelTests, runPlaybackTests})
        failures += run(argc, argv);
    return failures;
}
