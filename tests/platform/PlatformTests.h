#pragma once

// Each test class of this program runs through one of these; main() runs them all.
int runVolumesTests(int argc, char** argv);
int runFolderPathsTests(int argc, char** argv);
int runFolderStackTests(int argc, char** argv);
int runFolderWatchTests(int argc, char** argv);
int runFolderTreeCopyTests(int argc, char** argv);
int runClockAndRightsTests(int argc, char** argv);
