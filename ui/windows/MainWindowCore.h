#pragma once

#include "FormLayout.h"
#include "ItemActions.h"
#include "ReportCommands.h"
#include "SearchResults.h"
#include "Services.h"
#include "VolumeWatch.h"
#include "Volumes.h"
#include "WalkRunner.h"
#include "WindowDialogs.h"

#include <QByteArray>
#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>

class DriveBox;
class FolderBox;
class ListBox;
class MediaPlayerPanel;
class PathBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QShortcut;
enum class Artwork;

// Which commands a main window offers follows from this.
enum class WindowState {
    Empty,             // no listing: after a change of drive or folder, and at load
    Listing,           // a walk runs
    Listed,            // a listing is shown
    VolumeUnavailable, // the chosen volume cannot be listed or does not answer
};

// What the two editions' windows share: the controls both carry, the window-level variables and
// the handlers whose steps are the same in both. Each edition adds its four listing lists and
// the steps that are its own.
class MainWindowCore : public QWidget {
    Q_OBJECT
public:
    ~MainWindowCore() override;

    // The handlers both editions share, named after their control and event.
    void Form_Load();
    void Dir1_Change();
    void Drive1_Change();
    void ShowDriveLabel();
    void List_Folders_Click();
    void Label11_DblClick();
    void CreateTextFiles_Click();
    void Label4_Click(int index);
    void SearchFolders_Click() { searchNames(SearchKind::Folders); }
    void SearchFiles_Click() { searchNames(SearchKind::Files); }
    void List5_Click();
    void List5_DblClick();
    void List5_MouseMove();
    void Option1_Click();
    void Option2_Click();
    void Image6_Click();
    void Label8_Click();
    void Image2_Click();
    // Places the named controls by the window's state and outer size.
    void Form_Resize();
    // Acts on a file by the window's mode: reveals `filename`, or plays or opens Text2's file.
    void pathOfFilez(const QByteArray& filename);
    // Passes the selected file to pathOfFilez.
    virtual void OpenSelectedFile() = 0;

    // Context-menu commands of both editions; each reads the selection when it runs and changes
    // no list, label or path box.
    void OpenFolder_Click();
    void LocateThisFolder_Click();
    void ShowSerialNo2_Click();
    void ShowFolderPath_Click();
    void OpenThisFile_Click();
    void LocateThisFile_Click();

    // The window-level variables, as the handlers leave them.
    struct Variables {
        std::int32_t FolderCount;
        std::int32_t FileCount;
        QString CurrentDrive;
        std::array<quint32, 11> TickMarks;
        bool bFolderSearch;
    };
    Variables variables() const
    {
        return {FolderCount, FileCount, CurrentDrive, TickMarks, bFolderSearch};
    }

    // Opens a context menu with its upper-left corner at `globalPosition`. The program's opener
    // runs the menu until the user picks an item or dismisses it; tests set one that records.
    using PopUpOpener = std::function<void(QMenu& menu, QPoint globalPosition)>;
    void setPopUpOpener(PopUpOpener opener) { m_popUpOpener = std::move(opener); }

    // Sets the window's outer width, the window system's frame included, in twips (15 to the
    // pixel); the height stays. 13,560 twips show the file-name panel Frame3 whole, 10,530 leave
    // it out of sight. Where the window system reports no frame (offscreen, or before the window
    // is first shown) the outer width is the window's own width.
    void setOuterWidthTwips(int twips);

    // The parent folder of Label2, as the file system's bytes.
    QByteArray parentFolder() const { return m_parentFolder; }
    bool isListing() const { return m_walk.isRunning(); }
    // The live counts beside Label11 while a walk runs, and the button that ends the walk.
    QLabel* walkProgress() const { return m_walkProgress; }
    QPushButton* stopListing() const { return m_stopListing; }

signals:
    void programEnd();       // the user closed the window or ended a running listing
    void listingFinished();  // a listing's last step is done
    void chooserRequested(); // the window hid itself to hand back to the edition chooser

protected:
    // Controls both editions carry, by their names; tests find them by these names too.
    DriveBox* Drive1;
    FolderBox* Dir1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label6; // band behind the folder total and the folder selection label
    std::array<QLabel*, 9> Label1{};
    std::array<QLabel*, 4> Label4{};
    QLabel* Label8;
    PathBox* Text1;
    PathBox* Text2;
    QPushButton* List_Folders;
    QPushButton* CreateTextFiles;
    QPushButton* Label9Com;
    QFrame* Frame2; // file-path panel
    QFrame* Frame3; // file-name panel
    QFrame* Frame4; // commands and status
    ListBox* List5;
    QLineEdit* srchFolder;
    QPushButton* SearchFolders;
    QPushButton* SearchFiles;
    QRadioButton* Option1; // Open
    QRadioButton* Option2; // Locate
    QLabel* Image1;
    QLabel* Image2;
    QLabel* Image6;
    // The context menus: of the folder-size list and of the file-path list.
    QMenu* mnuPopUp2 = nullptr;
    QMenu* mnuPopUp = nullptr;

    std::int32_t FolderCount = 0;

    struct EditionTexts {
        QString caption;
        QString label10;   // the hint, which begins with a blank in the grid edition
        QString modeFrame; // name of the frame holding Option1 and Option2
        QString searchSample;
        int resultLimit; // lines the search-result list can show
    };
    MainWindowCore(Services services, const EditionTexts& texts, QWidget* parent = nullptr);

    // Edition steps of the shared handlers.
    virtual void emptyListingLists() = 0;
    virtual void beginListing() {}
    virtual std::optional<std::int32_t> fileLimit() const = 0;
    // Shows the walk's result: every step between the walk and enabling Label9Com.
    virtual void showListing(const WalkResult& result) = 0;
    // The edition's own controls that follow the window's state.
    virtual void showState(WindowState /*state*/) {}
    virtual ReportEdition reportEdition() const = 0;
    // The four listing lists in the order folder paths, folder sizes, file paths, file names.
    virtual std::array<const ListEntries*, 4> listingLists() const = 0;
    virtual void setWritingStatus(const QString& /*caption*/, bool /*visible*/) {}

    // The selected item as the context-menu commands read it; a position of -1 is none. The
    // paths come from the lists at the selected position, not from the path boxes: right after
    // a listing, or after the current row moved without a click, a box is empty or names
    // another item.
    virtual int selectedFolderPosition() const = 0;
    virtual QByteArray selectedFolderPath() const = 0;
    // The selected folder's entry in the folder-size list: its name and size.
    virtual QByteArray selectedFolderEntry() const = 0;
    virtual int selectedFilePosition() const = 0;
    virtual QByteArray selectedFilePath() const = 0;
    virtual QByteArray selectedFileName() const = 0;
    // Builds both context menus with the edition's captions. `editionHandlers` runs the items
    // that are the edition's own, by item name; the core runs the others. With no selected
    // folder (or file) the folder (or file) menu's items do nothing.
    using MenuHandlers = QHash<QString, std::function<void()>>;
    void buildItemMenus(ReportEdition edition, MenuHandlers editionHandlers);
    void PopupMenu(QMenu* menu, QPoint globalPosition);
    void showFileSerialNumber();
    void showFileName(const QString& heading);
    // The save and copy commands of both menus, over the selection above.
    void saveFolderList();
    void saveFileList();
    void saveSelectedFile();
    void copySelectedFolder();

    ListingSnapshot snapshot() const;
    OpenMode mode() const;

    // Selects entry `index` in both lists of the folder or file pair and shows its path.
    virtual void selectResult(bool folders, qsizetype index) = 0;
    // How many entries of the folder or file pair the window's controls can select.
    virtual qsizetype selectableRows(bool folders) const = 0;
    // The path a result double-click acts on, once the click has selected it.
    virtual QByteArray resultPath(bool folders) const = 0;
    // Runs after a search has filled List5.
    virtual void searchDone(SearchKind /*kind*/) {}
    // The first steps of every file double-click: closes the player, hiding its panel, and puts
    // the path the double-click acts on into Text2, which pathOfFilez opens or plays. A listing
    // selects the first file without setting Text2, and a double-click on an entry already
    // selected follows no click that would.
    void beginFileDoubleClick(const QByteArray& path);
    MediaPlayerPanel* m_mediaPanel = nullptr; // the edition makes it

    // The edition's controls that the layout places, and its design values.
    struct LayoutControls {
        QWidget* folderSizeList = nullptr;
        QWidget* filePathList = nullptr;
        QWidget* fileNameList = nullptr;
        QWidget* goToPanel = nullptr; // none in the list edition
    };
    void setLayoutControls(const LayoutControls& controls, const LayoutDesign& design);
    FormState formState() const;
    // Widens the window to show the file-name panel, or narrows it to hide the panel, with the
    // toggle's caption to match.
    void showFileNamePanel(bool show);

    QString selectedText(int position) const;
    // A picture of the window's artwork, named as the handlers know it.
    static QLabel* picture(QWidget* parent, const QString& name, Artwork artwork);
    // A listing list of the edition, named as the handlers know it.
    template <class Control>
    static Control* listingControl(QWidget* holder, const QString& name,
                                   const QString& accessibleName)
    {
        auto* control = new Control(holder);
        control->setObjectName(name);
        control->setAccessibleName(accessibleName);
        return control;
    }
    // The info colour (the system's tooltip background) of the file-path controls.
    QColor infoColour() const { return palette().color(QPalette::ToolTipBase); }
    void useInfoBackground(QWidget* control) const;
    // The last step of an edition's construction: labels and pictures that act become controls,
    // Enter presses buttons, and Tab visits `tabOrder` in this order (the media panel's place in
    // it stands for the panel's controls).
    void finishKeyboardAccess(std::initializer_list<QWidget*> tabOrder);
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    WindowDialogs m_dialogs; // every box this window asks for opens over it
    Services m_services;     // with m_dialogs as its dialogs
    ReportCommands m_reports;

private:
    // Window-level variables only the shared handlers use.
    std::int32_t FileCount = 0;
    QString CurrentDrive;
    std::array<quint32, 11> TickMarks{};
    bool bFolderSearch = false;

    // Controls only the shared handlers use.
    QLabel* Label5; // band behind the file-path total and selection label
    QLabel* Label11;
    QLabel* Label9;
    QLabel* Label10;
    QGroupBox* Frame1; // search section
    QLabel* Image3;
    QLabel* Image4;

    void buildSharedControls(const EditionTexts& texts);
    void walkFinished();
    void restoreFocusAfterListing();
    void showWalkProgress(qint64 folders, qint64 files, const QByteArray& slowFolder);
    void showWaitPointer(bool show);
    void setState(WindowState state);
    // Every command's enabled state (and the folder box's and the Stop button's visibility) from
    // the window's state and layout; run after each change of either.
    void updateActions();
    bool setFolderBoxToDrive(const Volume& volume);
    // The drive-change steps for `volume` as far as its last answer tells.
    void showDrive(const Volume& volume);
    void volumeAnswered(const QByteArray& rootPath, VolumeAnswer answer);
    void emptyModel();
    void searchNames(SearchKind kind);
    // Selects the item of List5's selected line in the lists; false when the line names none.
    bool selectResultLine();
    // The entry that List5's selected line names, if the lists can select it now.
    std::optional<qsizetype> selectedResultIndex() const;

    WalkRunner m_walk;
    QLabel* m_walkProgress;
    QPointer<QWidget> m_focusBeforeListing;
    QPushButton* m_stopListing; // beside the counts while a walk runs
    QShortcut* m_stopShortcut;  // Escape, while a walk runs
    QByteArray m_parentFolder;
    QHash<QByteArray, QByteArray> m_folderOnVolume; // the last folder shown on each volume
    VolumeWatch m_volumeWatch;
    QByteArray m_awaitedVolume;     // the volume chosen last, until it answers
    QByteArray m_folderBeforeDrive; // the folder box's folder before that choice
    WindowState m_state = WindowState::Empty;
    bool m_fileNameToggleOffered = true; // the layout's say on Label8
    LayoutControls m_layoutControls;
    const LayoutDesign* m_layoutDesign = nullptr;
    PopUpOpener m_popUpOpener;
    QList<std::pair<QPointer<QWidget>, QCursor>> m_ownPointers; // while the wait pointer shows
};
