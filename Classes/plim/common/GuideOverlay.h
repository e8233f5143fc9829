// The first-play guide's screen pieces that the board games share: the overlay "bclayer" (the
// dark cover cut away where the step's shapes lie, the pointing hand, the text box and an
// optional skip button) and the start and end banner. Which shapes, points and pictures a step
// uses is each game's own (its GameGuide and guideTip); when a guided move is accepted is the
// game's move code.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Types.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

namespace boardkit {

constexpr const char* kGuideLayerName = "bclayer";
constexpr int kGuideLayerZ = 100;
constexpr const char* kGuideHandPicture = "animation/tupian/ybb.png";
constexpr float kGuideCoverOpacity = 0.7f;
constexpr int kGuideTextSize = 30;

struct GuideOverlay {
    // Nodes put into the stencil: the cover is cut away exactly where they are drawn.
    std::vector<engine::Node*> spotlit;
    engine::Vec2 handStart;
    engine::Vec2 handTarget;
    int handZ = 10;
    // The text box's height as a share of the visible height (at half the visible width).
    float textShare = 0.6f;
    // No skip button when the picture is empty.
    std::string skipPicture;
    engine::Vec2 skipAt;
    int skipZ = 0;
    // Runs after the overlay was removed by the skip button.
    std::function<void()> onSkip;
};

// Places the node of kt::guidePerson so that its text box ("Image_1") stands on the point: the
// layout is screen-sized with the box inside it, so placing the node itself would put the box off
// to the upper right.
void placeGuideText(engine::Node* text, const engine::Vec2& at);

// Builds the overlay and adds it to the running scene as "bclayer" at z 100 (an earlier one is
// removed first); null when no scene runs. The caller may add more nodes to it (lit cells).
engine::Layer* showGuideOverlay(const GuideOverlay& step);
// The running scene's overlay, or null.
engine::Node* guideOverlay();
// Shows or hides it (hidden while the spotlit piece is held); false when there is none.
bool setGuideOverlayVisible(bool show);
void removeGuideOverlay();

struct BannerTimes {
    float fadeIn;       // also the move up by 60
    float firstWait;
    float secondWait;
    float fadeOut;
};

// The guide's start or end banner on parent: fades in while moving up 60, waits, pulses to 1.2 and
// back (0.2 s each way), waits, fades out and removes itself. Null when the picture is missing.
engine::Node* showGuideBanner(engine::Node* parent, const std::string& picture, int z, const engine::Vec2& at,
                              const BannerTimes& times);

}  // namespace boardkit
