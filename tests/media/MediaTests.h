#pragma once

// Each test class of this program runs through one of these; main() runs them all.
int runMediaPanelTests(int argc, char** argv);
int runPlaybackTests(int argc, char** argv);
