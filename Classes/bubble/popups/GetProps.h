// The prize popup: the prize's picture flashes over a lightly darkened screen with a turning
// light behind it and the popup removes itself after 1.5 s. It grants nothing; its opener has.
// The gold form (type 7) hands its count (thousands of gold) to the map's coin flight, unless
// the play layer is the current screen, and goes at once.
#pragma once
#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/AudioManager.h"
#include "platform/engine/Scene.h"

class GetProps : public engine::LayerColor {
public:
    static constexpr int kTag = SoundTag::ShotsAdded;   // the prize sound's tag
    static constexpr int kZOrder = 155;
    static constexpr int kGold = 7;

    static GetProps* CreateProps(int type, int count);
    // The picture of a prize type, or empty for a type without one.
    static const char* pictureOf(int type);

    ~GetProps() override = default;
    virtual bool init(int type, int count);

    void removeProps(engine::Node* node);
    void delete_self(engine::Node* node);
    void GoldremoveProps(engine::Node* node);
    void setWinInfo(int a, int b, BubbleNum counts);

    int getCount() const { return m_count; }

protected:
    GetProps() = default;

private:
    using engine::LayerColor::init;

    int m_count = 0;
    int m_winA = 0;
    int m_winB = 0;
    BubbleNum m_winCounts{};
};
