#pragma once

#include "MainWindowCore.h"

class FlexGrid;
class ListBox;
class QLineEdit;
class QPushButton;

// The grid edition: grids without a file limit, and go-to commands.
class TavrolinMSF : public MainWindowCore {
    Q_OBJECT
public:
    explicit TavrolinMSF(Services services, QWidget* parent = nullptr);

    void MSFlexGrid1_Click();
    void MSFlexGrid2_Click();
    void MSFlexGrid3_Click();
    void MSFlexGrid4_Click();
    void MSFlexGrid2_LeaveCell();
    void MSFlexGrid3_LeaveCell();
    void MSFlexGrid4_LeaveCell();
    void MSFlexGrid2_DblClick();
    void MSFlexGrid3_DblClick();
    void MSFlexGrid4_DblClick();
    void OpenSelectedFile() override;
    void FillFolderSizeList();
    void FillFileNameList();
    void SaveMSFlexGrid2Contents_Click() { saveFolderList(); }
    void SaveMSFlexGrid3Contents_Click() { saveFileList(); }
    void SaveFileTo_MSF3_Click() { saveSelectedFile(); }
    void CopyFolders_Click() { copySelectedFolder(); }
    void ShowSerialNo3_Click() { showFileSerialNumber(); }
    void FolderPathName_Click() { showFileName(QStringLiteral("Aboslute FileName is:")); }
    void MSFlexGrid2_MouseDown(Qt::MouseButton button, QPoint position);
    void MSFlexGrid3_MouseDown(Qt::MouseButton button, QPoint position);
    // The grids make no hit test: the menus act on the current row.
    int GetRClickedItem(const QObject* /*control*/, QPoint /*position*/) const { return 0; }
    void GoToFolder_Click();
    void GoToFilePath_Click();
    void GoToFile_Click();

protected:
    void emptyListingLists() override;
    void beginListing() override;
    std::optional<std::int32_t> fileLimit() const override { return std::nullopt; }
    void showListing(const WalkResult& result) override;
    void showState(WindowState state) override;
    ReportEdition reportEdition() const override { return ReportEdition::Grid; }
    std::array<const ListEntries*, 4> listingLists() const override;
    void setWritingStatus(const QString& caption, bool visible) override;
    void selectResult(bool folders, qsizetype index) override;
    QByteArray resultPath(bool folders) const override;
    qsizetype selectableRows(bool folders) const override;
    void searchDone(SearchKind kind) override;
    int selectedFolderPosition() const override;
    QByteArray selectedFolderPath() const override;
    QByteArray selectedFolderEntry() const override;
    int selectedFilePosition() const override;
    QByteArray selectedFilePath() const override;
    QByteArray selectedFileName() const override;

private:
    // Its own controls, by their names; tests find them by these names too.
    FlexGrid* MSFlexGrid1;
    FlexGrid* MSFlexGrid2;
    FlexGrid* MSFlexGrid3;
    FlexGrid* MSFlexGrid4;
    QFrame* Frame5; // the go-to panel
    QLabel* Label12;
    QPushButton* GoToFolder;
    QLineEdit* Text4;
    QPushButton* GoToFilePath;
    QLineEdit* Text3;
    QPushButton* GoToFile;
    QLineEdit* Text5;

    // Moves `partner` to the clicked row; the selection label keeps its text when it has none.
    void followInPartner(FlexGrid* clicked, FlexGrid* partner, QLabel* selectionLabel);
    void rightClicked(FlexGrid* grid, QMenu* menu, Qt::MouseButton button, QPoint position);
    // Makes the entry numbered in `box` the first visible and the current row of `grid` and
    // runs the grid's click handling; or tells the user which numbers the grid takes.
    void goTo(const QLineEdit* box, FlexGrid* grid, void (TavrolinMSF::*click)());

    std::shared_ptr<const ListingStore> m_store;
};
