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

private:
    std::shared_ptr<const ListingStore> m_store;
};
