/*
 * Runs both test classes under one QApplication and returns their summed failure counts.
 */
#include "DesktopTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    for (auto run : {runQtDialogsTests, runDesktopShellTests})
        failures += run(argc, argv);
    return failures;
}
