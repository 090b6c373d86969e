/*
 * Declares a main window on top of MainWindowCore that works with four grids. Public handlers,
 * named after the grid or control they belong to, stand beside overrides that adapt the base
 * class's listing, status and search steps to this window.
 */
#pragma once

#include "MainWindowCore.h"

class FlexGrid;
class ListBox;

// The grid edition: grids without a file limit, and go-to commands.
class TavrolinMSF : public MainWindowCore {
    Q_OBJECT
public:
    explicit TavrolinMSF(Services services, QWidget* parent = nullptr);

    // These are plain methods, not declared as slots, so connect them by function pointer; Qt's
    // string-based connections do not find them.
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
    void SaveMSFlexGrid2Contents_Click();
    void SaveMSFlexGrid3Contents_Click();
    void SaveFileTo_MSF3_Click();
    void CopyFolders_Click();

    // None of these pointers has an initial value here, so the constructor must set each one
    // before anything reads it.
    FlexGrid* MSFlexGrid1;
    FlexGrid* MSFlexGrid2;
    FlexGrid* MSFlexGrid3;
    FlexGrid* MSFlexGrid4;
    QFrame* Frame5; // the go-to panel
    QLabel* Label12;

protected:
    void emptyListingLists() override;
    void beginListing() override;
    std::optional<std::int32_t> fileLimit() const override { return std::nullopt; }
    void showListing(const WalkResult& result) override;
    void showEmptyState() override;
    void showListedState() override;
    ReportEdition reportEdition() const override { return ReportEdition::Grid; }
    std::array<const ListEntries*, 4> listingLists() const override;
    void setWritingStatus(const QString& caption, bool visible) override;
    void selectResult(bool folders, qsizetype index) override;
    QByteArray resultPath(bool folders) const override;
    void searchDone(SearchKind kind) override;

private:
    // Moves `partner` to the clicked row; the selection label keeps its text when it has none.
    void followInPartner(FlexGrid* clicked, FlexGrid* partner, QLabel* selectionLabel);

    // Shared and const: the store lives at least as long as this pointer holds it, and cannot be
    // changed through it.
    std::shared_ptr<const ListingStore> m_store;
};
