#pragma once

#include "MainWindowCore.h"

class FlexGrid;
class ListBox;

// The grid edition: grids without a file limit, and go-to commands.
class TavrolinMSF : public MainWindowCore {
    Q_OBJECT
public:
    explicit TavrolinMSF(Services services, QWidget* parent = nullptr);

    void FillFolderSizeList();
    void FillFileNameList();
    void SaveMSFlexGrid2Contents_Click();
    void SaveMSFlexGrid3Contents_Click();
    void SaveFileTo_MSF3_Click();
    void CopyFolders_Click();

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
    std::shared_ptr<const ListingStore> m_store;
};
