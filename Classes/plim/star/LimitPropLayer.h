// The limited-prop gift page: opened over the tap-to-pop board when the cell that carries the
// gift is cleared. A rewarded video of "dj_mfzs" opens the gift: one of the four props drawn by
// the record's weights is added to the limited stock and shown on the lobby's reward page.
#pragma once
#include "platform/engine/Scene.h"

class LimitPropLayer : public engine::Layer {
public:
    // The page-switch address of the pay service; nothing reads it. Host and id are settings.
    static constexpr const char* kPageSwitchPath = "/wxPageSwitch";
    static constexpr const char* kPageSwitchQueryKey = "qnappid";
    static constexpr const char* kPageSwitchHostSetting = "limitprop.pageswitch.host";
    static constexpr const char* kPageSwitchAppIdSetting = "limitprop.pageswitch.appid";
    static constexpr int kPageZ = 100;

    // Null when the layer cannot be made or its set-up fails.
    static LimitPropLayer* create();
    ~LimitPropLayer() override = default;
    bool init() override;
    void initLayer();
    // Draws a prize by the weights and grants it; with no candidate or no positive weight total
    // it grants nothing and logs. Returns the prize id drawn, 0 none.
    static int getReward();

protected:
    LimitPropLayer() = default;

private:
    void openGift();
    bool videoOpen_ = false;   // one video at a time: one grant per video
};
