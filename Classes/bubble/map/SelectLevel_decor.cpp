// Page decorations_: only the page in view and the one above it carry their armatures and
// particle systems; the rest are removed as the player scrolls.
#include <cstdlib>

#include "Classes/bubble/map/SelectLevel.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/ScrollView.h"

using namespace engine;

namespace {
// Short rows are allowed: a missing column yields a reference to a static string, so the result
// stays valid after the call and atoi turns it into 0.
const std::string& field(const CSVRow& row, std::size_t c) {
    static const std::string empty;
    return c < row.size() ? row[c].second : empty;
}
}  // namespace

// Works out the page from the scroll offset, removes what is no longer wanted, then creates what
// is missing. updateGold calls it with kCurrentOffset on each tick, so it must stay cheap while
// the page is unchanged.
void SelectLevel::InitAnimation(int offset) {
    if (!scrollView_) return;
    int o = offset;
    if (offset == kCurrentOffset) o = static_cast<int>(-scrollView_->getInnerContainerPosition().y);
    const int v = o + 90;
    // Integer division truncates toward zero, so a slightly negative v still gives page 0.
    const int P = v / static_cast<int>(kPageHeight);
    if (P == loadedDecorPage_) return;
    loadedDecorPage_ = P;

    std::vector<int> wanted;
    if (v > -2560 && P <= 5) wanted.push_back(P + 1);
    if (P >= 0 && P <= 6) wanted.push_back(P);
    auto isWanted = [&wanted](int page) {
        for (int w : wanted)
            if (w == page) return true;
        return false;
    };

    // Walks backwards so that erasing an entry leaves the indexes still to visit valid.
    for (int e = static_cast<int>(decorations_.size()) - 1; e >= 0; --e) {
        if (isWanted(decorations_[e].second)) continue;
        scrollView_->removeChildByTag(decorations_[e].first, true);
        decorations_.erase(decorations_.begin() + e);
    }

    for (int w : wanted) {
        if (w < 0 || w >= static_cast<int>(decorRowsByPage_.size())) continue;
        const CSVTable& rows = decorRowsByPage_[w];
        for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
            const CSVRow& row = rows[j];
            const int x = std::atoi(field(row, 3).c_str());
            const int y = std::atoi(field(row, 4).c_str());
            const int kind = std::atoi(field(row, 5).c_str());
            const int page = std::atoi(field(row, 6).c_str());
            // Page 3 with y 100 lands at 2 * 1280 + 100 - 245 = 2415 in the scroll view.
            const Vec2 position(static_cast<float>(x), static_cast<float>((page - 1) * 1280 + y - 245));
            // The tag joins page and row, so a page must stay under 100 rows or its tags run into
            // the next page's.
            const int tag = kDecorTagBase + w * 100 + j;
            bool present = false;
            for (const auto& d : decorations_)
                if (d.first == tag) present = true;
            // A page that stays wanted after a scroll step keeps its nodes and their running
            // animations.
            if (present) continue;
            Node* node = nullptr;
            if (kind == 2) {
                node = ParticleSystem::create(field(row, 1));
            } else if (kind == 1) {
                ArmatureData::getInstance()->addFile(field(row, 1));
                if (Armature* armature = Armature::create(field(row, 0))) {
                    armature->getAnimation()->play(field(row, 2));
                    node = armature;
                }
            }
            if (!node) continue;
            node->setPosition(position);
            scrollView_->addChild(node, 2, tag);
            decorations_.emplace_back(tag, page - 1);
        }
    }
}
