// The ranking table layer: three modes, one per board (101, 102, 103), each a header of the top
// three, a table of ranks 4 to 50 and the player's own rank. A mode copies its board once, pads it
// with 50 generated players, puts the player's local best into the own row and sorts the copy,
// lowest first; later replies do not reach it.
#pragma once
#include <vector>

#include "Classes/rank/RankScene.h"
#include "platform/engine/Scene.h"
#include "platform/engine/ext/TableView.h"

namespace engine {
namespace ui {
class Button;
}
}  // namespace engine

class ZimRank : public engine::Layer, public engine::ext::TableViewDataSource, public engine::ext::TableViewDelegate {
public:
    static constexpr int kModes = 3;
    static constexpr int kPadding = 50;   // generated rows a mode adds
    static constexpr int kCells = 47;     // ranks 50 down to 4

    static ZimRank* create();
    bool init() override;
    void onEnter() override;
    ~ZimRank() override;

    engine::ext::TableViewCell* tableCellAtIndex(engine::ext::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::ext::TableView* table) override;
    void tableCellTouched(engine::ext::TableView*, engine::ext::TableViewCell*) override {}
    engine::Size tableCellSizeForIndex(engine::ext::TableView*, ssize_t) override { return engine::Size(607, 104); }

    void initLayer();
    void dateUpdate(float dt);
    void addData(int mode);
    void reSort(int mode);
    void updateTopRank(int mode);
    void pageUpdate(int mode);
    void setCell(engine::Node* node, int index, int tag);
    static int getSelfScore(int mode);
    int getSelfRank(int mode) const;

    const std::vector<InfoData>& rows(int mode) const { return modeRows[mode]; }
    engine::ext::TableView* table(int mode) const { return mode >= 0 && mode < kModes ? tables[mode] : nullptr; }
    engine::Node* self() const { return selfNode; }
    engine::Node* root() const { return rootNode; }

protected:
    ZimRank() = default;

private:
    engine::Node* rootNode = nullptr;
    engine::Node* selfNode = nullptr;
    int currentMode = 0;
    std::vector<engine::ext::TableView*> tables;
    engine::ui::Button* modeButtons[kModes] = {};
    std::vector<InfoData> modeRows[kModes];
};
