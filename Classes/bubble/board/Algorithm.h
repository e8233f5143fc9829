// Static functions of the bubble board: grid geometry and neighbour rings, kind tests, the level
// builder, and the small effect, colour and booster helpers the play layer uses.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "Classes/bubble/data/LevelData.h"
#include "platform/engine/Types.h"

class Bubble;

namespace engine {
class Node;
class ParticleSystem;
class ActionInterval;
class FiniteTimeAction;
}  // namespace engine

// Collected colours in the order the result pages show them.
struct BubbleNum {
    int red = 0;
    int yellow = 0;
    int blue = 0;
    int green = 0;
    int violet = 0;
};

// The playfield's limits on a visible screen of W x H, one definition for the aim line
// (play/lineNode), the flying shot (Bubble::update) and the rotating board's wall check
// (GameLayer::Check_hit_wall). They share the side walls, half a cell in from the edges, and the
// ceiling. The floors differ on purpose: the aim line is traced from the launcher and ends when it
// comes back below the launcher's row, while a shot flies on down to the bottom bar, where it dies.
struct Playfield {
    static float wallInset(float W) { return W / 22; }   // half a cell
    static float top(float H) { return H * 0.90625f; }   // the ceiling's line
    static float ceiling(float W, float H) { return H * 0.90625f - W / 22; }   // a bubble's centre under it
    static float aimFloor(float H) { return H * 0.234375f; }
    static float shotFloor(float H) { return H * 0.1875f; }
    // The rotating board's own floor: a turn that carries a bubble below it removes the bubble,
    // which keeps the wheel clear of the launcher.
    static float wheelFloor(float H) { return H * 0.375f; }
};

// Plain colours, black holes, clouds and three-eye monsters: what the fire rain and the elf pick.
inline bool strikeEligible(int kind) {
    return (kind >= 0 && kind <= BubbleKind::LastColour) || kind == BubbleKind::BlackHole || kind == BubbleKind::Cloud ||
           kind == BubbleKind::ThreeEye;
}

// The neighbour cells of one cell, held in place: the board searches walk them for every cell
// they reach, so a ring allocates nothing. Reads like a vector (and converts to one).
struct CellRing {
    engine::Vec2 cells[6];
    int count = 0;

    void push_back(const engine::Vec2& cell) { cells[count++] = cell; }
    const engine::Vec2* begin() const { return cells; }
    const engine::Vec2* end() const { return cells + count; }
    std::size_t size() const { return static_cast<std::size_t>(count); }
    bool empty() const { return count == 0; }
    const engine::Vec2& operator[](std::size_t i) const { return cells[i]; }
    operator std::vector<engine::Vec2>() const { return std::vector<engine::Vec2>(begin(), end()); }
};

class Algorithm {
public:
    using Vec2 = engine::Vec2;

    // ---- grid geometry (Algorithm_grid.cpp)
    static float cellSize();   // visible width / 11
    static bool isShortRow(float row);
    static Vec2 Enter_pos_Back_pos(const Vec2& cell);
    static Vec2 Enter_pos_Back_pos_with_this(const Vec2& cell, engine::Node* node);
    static bool Check_is_outWorld(const Vec2& cell);
    static CellRing GetRoundPosALLVt(const Vec2& cell);
    static CellRing GetRoundPosVt(const Vec2& cell);
    static CellRing GetRoundPosSideVt(const Vec2& cell);
    static std::vector<Vec2> GetRoundPosSecondVt(const Vec2& cell);
    static std::vector<Vec2> GetRoundPosThirdVt(const Vec2& cell);
    static bool Check_is_round(const Vec2& a, const Vec2& b);
    // The group's cell with the greatest row and, among those, the greatest column (null when empty):
    // where a trapped animal or a boss shield is drawn.
    static Bubble* lowestRightCell(const std::vector<Bubble*>& group);
    static Vec2 EnterAngle(float angle, const Vec2& cell);
    static float turnToZF(float angle);
    static float turnToZ(float angle);
    static float keep_in_360(int angle);
    static Vec2 GetPosFromAngle(const Vec2& p, float angle);
    static Vec2 GetPosFromBackAngle(const Vec2& p, float angle);
    static bool Check_is_item(int kind);
    static bool Check_is_big_ball(int kind);
    static bool Check_is_shoot_item(int kind);
    static bool Check_is_can_see_bubble(const Vec2& cell, int row);
    static bool Check_threeeye_can_see(const Vec2& cell, int row);
    static bool Check_is_can_see(const Vec2& cell, int row);
    static bool Check_is_guide(int level);

    // ---- the level builder (Algorithm_level.cpp): the loaded level table of the player data into
    // a level record.
    // A broken file gives a record with colour count 0 and no cells (the play layer refuses it).
    static Normal_Data GetGameData(int level);

    // ---- effects, colours, boosters (Algorithm_effects.cpp)
    static engine::ActionInterval* Animal_Hit(int direction);
    static engine::ActionInterval* se_beHit(int direction);
    static engine::ActionInterval* beHit(int direction);
    static engine::ActionInterval* xi_beHit(int ring, const Vec2& p, const Vec2& centre);
    static float xi_fraction(int ring, float distance);
    static std::vector<engine::FiniteTimeAction*> Add_moveAction(float scale, float delay);
    static std::vector<engine::FiniteTimeAction*> comb_lizi_effect();
    static std::vector<engine::FiniteTimeAction*> comb_effect();
    static engine::ActionInterval* GetBezier(float duration, const Vec2& end, const Vec2& c1, const Vec2& c2);
    static engine::ActionInterval* Rainbow_bg_effect(float scale);
    static void SetColorByTag(engine::Node* node, int colour);
    static void SetLiziColorByTag(engine::ParticleSystem* particles, int colour);
    static std::string fasheqi_lizi_color(engine::ParticleSystem* particles, int kind);
    static BubbleNum GetBubbleNum(const int counts[5], bool add);
    static bool check_noMoneyUseItem(int kind);
    static std::vector<int> ChooseYD_item_rand_vt();
    static std::vector<int> ChooseYD_item_rand_lock_vt();

    // ---- scoring pots (Algorithm_pots.cpp): the pot (0-4) under x and its score, over the pot edges in pixels
    static int Check_drop_which_pat(std::vector<float> edges, float x);
    static int Check_drop_which_pat_score(std::vector<float> edges, float x);
};
