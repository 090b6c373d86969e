/*
 * Looks up a window's child controls by object name and hands them to tests as typed pointers.
 * Each accessor goes through one shared lookup, which stops the program on a missing control, so
 * tests can use the result without a null check. A base class covers the controls common to both
 * editions, and one derived class per edition adds its own. Tests normally start from the
 * overloaded function at the end, which picks the class from the window's declared type.
 */
#pragma once

// A main window's controls as tests reach them: by the object names the handlers know them by.

#include "DriveBox.h"
#include "FlexGrid.h"
#include "FolderBox.h"
#include "ListBox.h"
#include "PathBox.h"
#include "Tavrolin.h"
#include "TavrolinMSF.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

// The controls both editions carry. Each call finds the control anew, so a value of this class
// can be kept as long as its window lives.
class CoreControls {
public:
    explicit CoreControls(const MainWindowCore& window) : m_window(window) {}

    DriveBox* Drive1() const { return find<DriveBox>("Drive1"); }
    FolderBox* Dir1() const { return find<FolderBox>("Dir1"); }
    // The index is part of the object name: Label1(5) looks for a label named "Label1(5)", not for
    // the fifth label in the window.
    QLabel* Label1(int i) const { return find<QLabel>("Label1", i); }
    QLabel* Label2() const { return find<QLabel>("Label2"); }
    QLabel* Label3() const { return find<QLabel>("Label3"); }
    QLabel* Label4(int i) const { return find<QLabel>("Label4", i); }
    QLabel* Label5() const { return find<QLabel>("Label5"); }
    QLabel* Label6() const { return find<QLabel>("Label6"); }
    QLabel* Label8() const { return find<QLabel>("Label8"); }
    QLabel* Label9() const { return find<QLabel>("Label9"); }
    QLabel* Label10() const { return find<QLabel>("Label10"); }
    QLabel* Label11() const { return find<QLabel>("Label11"); }
    PathBox* Text1() const { return find<PathBox>("Text1"); }
    PathBox* Text2() const { return find<PathBox>("Text2"); }
    QPushButton* List_Folders() const { return find<QPushButton>("List_Folders"); }
    QPushButton* CreateTextFiles() const { return find<QPushButton>("CreateTextFiles"); }
    QPushButton* Label9Com() const { return find<QPushButton>("Label9Com"); }
    QGroupBox* Frame1() const { return find<QGroupBox>("Frame1"); }
    QFrame* Frame2() const { return find<QFrame>("Frame2"); }
    QFrame* Frame3() const { return find<QFrame>("Frame3"); }
    QFrame* Frame4() const { return find<QFrame>("Frame4"); }
    // Holds the search results in both editions, so it belongs here although the other row lists
    // differ by edition.
    ListBox* List5() const { return find<ListBox>("List5"); }
    QLineEdit* srchFolder() const { return find<QLineEdit>("srchFolder"); }
    QPushButton* SearchFolders() const { return find<QPushButton>("SearchFolders"); }
    QPushButton* SearchFiles() const { return find<QPushButton>("SearchFiles"); }
    // Option1 is the Open mode and Option2 the Locate mode.
    QRadioButton* Option1() const { return find<QRadioButton>("Option1"); }
    QRadioButton* Option2() const { return find<QRadioButton>("Option2"); }
    QLabel* Image1() const { return find<QLabel>("Image1"); }
    QLabel* Image2() const { return find<QLabel>("Image2"); }
    QLabel* Image3() const { return find<QLabel>("Image3"); }
    QLabel* Image4() const { return find<QLabel>("Image4"); }
    QLabel* Image6() const { return find<QLabel>("Image6"); }
    QMenu* mnuPopUp() const { return find<QMenu>("mnuPopUp"); }
    QMenu* mnuPopUp2() const { return find<QMenu>("mnuPopUp2"); }

protected:
    // The control named `name`, or `name(index)` for an element of a control array; a name the
    // window does not have ends the test program, saying which.
    template <class Control> Control* find(const char* name, int index = -1) const
    {
        // With the default index of -1 the name is used as it stands; 0 and above add a suffix, so
        // "Label4" with index 0 becomes "Label4(0)".
        QString objectName = QString::fromLatin1(name);
        if (index >= 0)
            objectName += QStringLiteral("(%1)").arg(index);
        // Searches the whole tree of children and matches type as well as name, so a control that
        // exists under this name but has another class also counts as missing.
        auto* control = m_window.findChild<Control*>(objectName);
        if (!control)
            qFatal("The window has no control %s", qPrintable(objectName));
        return control;
    }

private:
    // Only a reference: the window must outlive this object. The controls found are still
    // modifiable, because findChild is const yet returns non-const pointers.
    const MainWindowCore& m_window;
};

// The list edition's.
class ListControls : public CoreControls {
public:
    explicit ListControls(const Tavrolin& window) : CoreControls(window) {}

    // The tests read List2 as folder sizes, List3 as file paths and List4 as file names;
    // MSFlexGrid2 to MSFlexGrid4 match them in the grid edition.
    ListBox* List1() const { return find<ListBox>("List1"); }
    ListBox* List2() const { return find<ListBox>("List2"); }
    ListBox* List3() const { return find<ListBox>("List3"); }
    ListBox* List4() const { return find<ListBox>("List4"); }
};

// The grid edition's.
class GridControls : public CoreControls {
public:
    explicit GridControls(const TavrolinMSF& window) : CoreControls(window) {}

    FlexGrid* MSFlexGrid1() const { return find<FlexGrid>("MSFlexGrid1"); }
    FlexGrid* MSFlexGrid2() const { return find<FlexGrid>("MSFlexGrid2"); }
    FlexGrid* MSFlexGrid3() const { return find<FlexGrid>("MSFlexGrid3"); }
    FlexGrid* MSFlexGrid4() const { return find<FlexGrid>("MSFlexGrid4"); }
    QFrame* Frame5() const { return find<QFrame>("Frame5"); }
    QLabel* Label12() const { return find<QLabel>("Label12"); }
    QPushButton* GoToFolder() const { return find<QPushButton>("GoToFolder"); }
    // The box numbers don't follow the button order: Text4 goes with GoToFolder, Text3 with
    // GoToFilePath and Text5 with GoToFile.
    QLineEdit* Text4() const { return find<QLineEdit>("Text4"); }
    QPushButton* GoToFilePath() const { return find<QPushButton>("GoToFilePath"); }
    QLineEdit* Text3() const { return find<QLineEdit>("Text3"); }
    QPushButton* GoToFile() const { return find<QPushButton>("GoToFile"); }
    QLineEdit* Text5() const { return find<QLineEdit>("Text5"); }
};

// Overloads are chosen at compile time, so a Tavrolin held as a MainWindowCore reference lands
// here and gets only the shared controls. Cast to the edition's class first to reach its own
// lists.
inline CoreControls controlsOf(const MainWindowCore& window)
{
    return CoreControls(window);
}
inline ListControls controlsOf(const Tavrolin& window)
{
    return ListControls(window);
}
inline GridControls controlsOf(const TavrolinMSF& window)
{
    return GridControls(window);
}
