// Board scrolling: the board node moves so that its lowest row stays at one height on screen, or
// its top stays at the top line while the board is too short for that. The rotating board never
// scrolls.
#include <algorithm>
#include <cmath>

#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/play/BoardEntries.h"
#include "Classes/bubble/play/GameLayer.h"
#include "platform/engine/Actions.h"

using engine::Vec2;

namespace {

// Scrolls the board node to a place worked out from the lowest occupied row, at a speed rather
// than for a fixed time. check_poplayer starts the move, and check_poplayer_times estimates how
// long a scroll takes without moving anything. Both record the bottom row, and both use
// m_poplayer_time as points per second.
constexpr int kFireRainSpeed = 650;

}  // namespace

void GameLayer::check_poplayer() {
    if (m_level_data.mode == LevelMode::Wheel || !m_bubble_parent) return;

    int maxRow = 0;
    for (const auto& entry : m_bubble_map) maxRow = std::max(maxRow, static_cast<int>(entry.second->get_m_pos().y));
    if (maxRow > 0) m_bottom_row = maxRow;

    int speed = m_poplayer_time;
    // The fast speed is granted once; the flag is used up here.
    if (m_potion_2 && !m_fireRain_fast_used) {
        m_fireRain_fast_used = true;
        speed = kFireRainSpeed;
    }

    const double W = m_visibleWidth, H = m_visibleHeight;
    const double cell = W / 11;
    const double top = 0.90625 * H - 3 * W / 44;
    // With W = 720 a row takes about 58.5 of the 490.9 available. Eight rows leave 23 over and the
    // board stays at the top line; ten rows give -93.6, so it rises by 93.6.
    const double span = 7.5 * cell - (maxRow + 1) * (cell - 7);
    const Vec2 target(static_cast<float>(W * (m_level_data.columnOffset + 0.5) / 11),
                      static_cast<float>(top - std::min(span, 0.0)));
    const double distance = std::fabs(std::fabs(m_bubble_parent->getPositionY()) - std::fabs(top - span));
    const float duration = static_cast<float>(distance / (speed > 0 ? speed : 1));

    m_bubble_parent->stopAllActions();
    m_bubble_parent->runAction(engine::MoveTo::create(duration, target));
}

void GameLayer::Check_poplayer(Node*) { check_poplayer(); }

float GameLayer::check_poplayer_times() {
    if (m_level_data.mode == LevelMode::Wheel || !m_bubble_parent) return 0;

    float lowestY = 0;
    for (const BubbleMap::value_type* entry : boardEntries(m_bubble_map)) {
        // Rows further down have a more negative y, so the smallest y is the lowest row.
        const float y = entry->second->getPositionY();
        if (y < lowestY) {
            lowestY = y;
            m_bottom_row = static_cast<int>(entry->second->get_m_pos().y);
        }
    }

    int speed = m_poplayer_time;
    // Read without setting the flag, so the real scroll still gets the fast speed.
    if (m_potion_2 && !m_fireRain_fast_used) speed = kFireRainSpeed;

    const double W = m_visibleWidth, H = m_visibleHeight;
    const double cell = W / 11;
    const double top = 0.90625 * H - 3 * W / 44;
    const double distance =
        std::fabs(std::fabs(m_bubble_parent->getPositionY()) - std::fabs(top - (lowestY + 7.5 * cell)));
    const float t = static_cast<float>(distance / (speed > 0 ? speed : 1));
    // Scrolls longer than half a second get 0.2 seconds extra: 0.6 becomes 0.8.
    return t > 0.5f ? t + 0.2f : t;
}

engine::DelayTime* GameLayer::Deley(float seconds) { return engine::DelayTime::create(seconds); }

void GameLayer::Check_poplayer_end(Node*) {
    m_poplayer_time = 600;
    StartCutscenes();
}
