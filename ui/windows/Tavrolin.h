#pragma once

#include "MainWindowCore.h"

class ListBox;

// The list edition: list boxes, at most 32,767 files per listing.
class Tavrolin : public MainWindowCore {
    Q_OBJECT
public:
    explicit Tavrolin(Services services, QWidget* parent = nullptr);

    void List1_Click();
    void List2_Click();
    void List3_Click();
    void List4_Click();
    void List2_DblClick();
    void List3_DblClick() { fileDoubleClicked(); }
    void List4_DblClick() { fileDoubleClicked(); }
    void OpenSelectedFile() override;
    void FillFileNameList();
    void SaveList2Contents_Click() { saveFolderList(); }
    void SaveList3Contents_Click() { saveFileList(); }
    void SaveFile_3_Click() { saveSelectedFile(); }
    void CopyFolders_Click() { copySelectedFolder(); }
    void ShowSerialNo_Click() { showFileSerialNumber(); }
    void AbsoluteFileName_Click() { showFileName(QStringLiteral("Aboslute File Name is:")); }
    void List2_MouseDown(Qt::MouseButton button, QPoint position);
    void List3_MouseDown(Qt::MouseButton button, QPoint position);
    // The entry of the list box `control` whose rectangle holds `position` (viewport pixels),
    // edges included, the upper entry on a shared edge; -1 for none or for any other control.
    int GetRClickedItem(const QObject* control, QPoint position) const;

protected:
    void emptyListingLists() override;
    std::optional<std::int32_t> fileLimit() const override { return kFileLimit; }
    void showListing(const WalkResult& result) override;
    ReportEdition reportEdition() const override { return ReportEdition::List; }
    std::array<const ListEntries*, 4> listingLists() const override;
    void selectResult(bool folders, qsizetype index) override;
    QByteArray resultPath(bool folders) const override;
    int selectedFolderPosition() const override;
    QByteArray selectedFolderPath() const override;
    QByteArray selectedFolderEntry() const override;
    int selectedFilePosition() const override;
    QByteArray selectedFilePath() const override;
    QByteArray selectedFileName() const override;
    qsizetype selectableRows(bool folders) const override;

private:
    // Its own controls, by their names; tests find them by these names too.
    ListBox* List1;
    ListBox* List2;
    ListBox* List3;
    ListBox* List4;

    void fileDoubleClicked();
    // A right-click on an entry selects it and opens `menu`; any other press does nothing.
    void rightClicked(ListBox* list, QMenu* menu, Qt::MouseButton button, QPoint position);

    std::shared_ptr<const ListingStore> m_store;
};
