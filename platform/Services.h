#pragma once

class Clock;
class Dialogs;
class Rights;
class Shell;
class Volumes;

// Everything a window asks of its platform; tests hand in scripted and recording stand-ins.
struct Services {
    Dialogs& dialogs;
    Shell& shell;
    Volumes& volumes;
    Clock& clock;
    Rights& rights;
};
