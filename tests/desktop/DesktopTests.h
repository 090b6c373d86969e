#pragma once

// Each test class of this program runs through one of these; main() runs them all.
int runDesktopShellTests(int argc, char** argv);
int runQtDialogsTests(int argc, char** argv);
