// The play layer of one bubble shooter level attempt: the board, the shot queue, the launcher,
// the heads-up layers, the creatures and every per-level flag and timer. Its members are shared by
// all play code, which is split over the GameLayer_*.cpp files by behaviour; each banner below
// names the file that holds its members.
//
// Ownership: each bubble is created with one reference, handed to its parent node (the board
// parent for board bubbles, the layer for queued shots); the board map and the queue only hold
// plain pointers to them and are emptied at teardown. Pool entries hold one reference each.
#pragma once
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/board/NodePool.h"
#include "Classes/bubble/data/LevelData.h"
#include "Classes/bubble/ui/ScreenHosts.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"
#include "platform/engine/effects/Armature.h"
#include "platform/engine/ui/Widget.h"

namespace engine {
class Label;
class Sprite;
class ActionInterval;
class DelayTime;
}  // namespace engine

class Bubble;
class GameTop_ui;
class GameBottom_ui;
class Shoot_ui;
class GamePotBefore_ui;
class GamePotAfter_ui;
class PBGameSet;
class lineNode;
class GameBox2d;
class Bat;
class BatControl;
class GameWin;
class GameOver;
class PauseLayer;

// Board cells as map keys: (column, row), compared column first, then row.
using BubbleKey = std::pair<int, int>;
// Its nodes come from a pool of their own, which keeps the walks of the whole board in cache.
using BubbleMap =
    std::map<BubbleKey, Bubble*, std::less<BubbleKey>, bubble_pool::NodeAllocator<std::pair<const BubbleKey, Bubble*>>>;

// Board cells with a value each, kept in key order in one array: the open-face search enters
// hundreds of cells per search, which a tree would allocate one node at a time. Reads like the
// map it stands for (iteration in key order, count, operator[]).
template <class V>
class CellTable {
public:
    using value_type = std::pair<BubbleKey, V>;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    void clear() { cells_.clear(); }
    std::size_t count(const BubbleKey& k) const {
        auto it = lowerBound(k);
        return it != cells_.end() && it->first == k ? 1 : 0;
    }
    V& operator[](const BubbleKey& k) {
        auto it = lowerBound(k);
        if (it == cells_.end() || it->first != k) it = cells_.insert(it, value_type(k, V()));
        return it->second;
    }
    // Enters the cells of a list in key order that are not here yet; those here keep their value.
    void merge(const std::vector<value_type>& sorted) {
        if (sorted.empty()) return;
        std::vector<value_type> all;
        all.reserve(cells_.size() + sorted.size());
        std::set_union(cells_.begin(), cells_.end(), sorted.begin(), sorted.end(), std::back_inserter(all),
                       [](const value_type& a, const value_type& b) { return a.first < b.first; });
        cells_.swap(all);
    }

private:
    typename std::vector<value_type>::iterator lowerBound(const BubbleKey& k) {
        return std::lower_bound(cells_.begin(), cells_.end(), k,
                                [](const value_type& a, const BubbleKey& b) { return a.first < b; });
    }
    typename std::vector<value_type>::const_iterator lowerBound(const BubbleKey& k) const {
        return std::lower_bound(cells_.begin(), cells_.end(), k,
                                [](const value_type& a, const BubbleKey& b) { return a.first < b; });
    }
    std::vector<value_type> cells_;
};

// The board map's key of a grid cell, and of the cell a bubble sits in.
inline BubbleKey keyOf(const engine::Vec2& cell) { return BubbleKey(static_cast<int>(cell.x), static_cast<int>(cell.y)); }
BubbleKey keyOf(const Bubble* b);
// The grid row a bubble sits in.
inline int rowOf(const Bubble* b) { return static_cast<int>(b->get_m_pos().y); }

class GameLayer : public engine::Layer, public PlayHost, public BubbleHost {
public:
    using Vec2 = engine::Vec2;
    using Node = engine::Node;
    using Armature = engine::Armature;
    using MovementEventType = engine::MovementEventType;
    using TouchEventType = engine::ui::TouchEventType;

    // Builds the play scene of a level; null (logged) when the level record cannot be played.
    static engine::Scene* scene(int level, int potion, bool prop1, bool prop2, bool prop3);

    GameLayer();
    ~GameLayer() override;

    // ==== state, set-up, the frame and the display pools (GameLayer.cpp)
    void GameLayerInit();
    void GameLayerInit(Node*);
    void StartGame();
    void startGameBefore();
    void Ready_game();
    void update(float dt) override;
    // update's steps, in their order
    void fillPoolsStep();
    void showLauncherAndDarkening();
    void idleHints(float dt);
    void flyTheShot();
    void pause_game() override;
    void pause_game(engine::Ref* sender, TouchEventType event);
    void onKeyReleased(engine::EventKeyboard::KeyCode key, engine::Event* event);
    void setTouch(bool on);
    void playBGmusic();
    void init_data(int level);
    void init_Item_ui();
    void clear_m_dropScore_vt();
    void clear_m_ClearScore_vt();
    void clear_m_YellowClearScore_vt();
    void clear_m_simple_die_vt();
    void clear_m_water_bw_vt();
    void clear_m_water_flower_vt();
    void clear_m_score_lizi();
    void clear_m_lianji_vt();
    std::vector<Armature*>& comboBursts() override { return m_lianji_vt; }
    void Umeng_Level(int level, int event);
    void Umeng_Item(int item);
    void JNI_Call(int a, int b, std::string text);
    void animationEvent_after_chongci(Armature* armature, MovementEventType event, const std::string& name);
    void animationEvent_after_shoot(Armature* armature, MovementEventType event, const std::string& name);
    void init_pool_0();
    void init_pool_1();
    void init_pool_2();
    void init_pool_3();
    void init_pool_4();
    void init_pool_5();
    void init_pool_6();
    void init_pool_7();

    // ==== board, queue, launcher set-up (GameLayer_setup.cpp)
    void init_Witch_cat();
    void init_Bubble();
    void init_ui();
    void init_top();
    void update_shoot_color(bool halo);
    void show_ball();
    static bool SortByM1(const Ball_Data& a, const Ball_Data& b);

    // ==== shot-queue moves (GameLayer_queue.cpp)
    void ball_change(int index, int slot);

    // ==== board scrolling (GameLayer_scroll.cpp)
    void check_poplayer();
    void Check_poplayer(Node*);
    float check_poplayer_times();
    engine::DelayTime* Deley(float seconds);
    void Check_poplayer_end(Node*);

    // ==== touches, the shot, the swap, flight sounds (GameLayer_shoot.cpp)
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void gamelayer_shoot();
    void change_ball(engine::Ref* sender, TouchEventType event);
    void change_ball();
    void Change_ball(Node*);
    void End_Change_ball(Node*);
    void update_shoot_num();
    void Tishi_change_ball_action(float dt);
    void shoot_lizi(Vec2 dir);
    void play_wall_sound(int kind) override;
    void play_bat_sound(int kind);

    // ==== landing and the after-shot sequence (GameLayer_land.cpp)
    void check_collision();
    void Shoot_ball_die();
    bool Straighten_pos(BubbleMap::iterator it, float x, float y, Vec2& pos);
    void Check_After_shoot();
    void End_shoot_check();
    // Kept with the set of members, but the play flow never calls it (tests do).
    void check_Drops();
    void Check_CanSee_bubble_vt();
    // Kept with the set of members; nothing calls it.
    void Check_hit();
    void dropOneFloor(int row);
    void updataBall(Node*);
    BubbleMap::iterator EraseBubble(BubbleMap::iterator it);
    float Enter_Y_Back_posY(int row);
    static bool SortByY(Bubble* a, Bubble* b);

    // ==== settling, matching, popping (GameLayer_pop.cpp)
    void check_by_side();
    // check_by_side's steps: what the shot meets, and what becomes of it there.
    Bubble* bubbleTheShotMeets(Bubble* shot, bool wheel);
    void shotIntoBlackHole(Bubble* shot, Bubble* C);
    void magicShotLands(Bubble* shot, Bubble* C, bool wheel);
    void startPopFromShot(Bubble* shot);
    void check_normal();
    void check_ball_around();
    void check_pop();
    void pop_round(Bubble* b);
    void Check_m_erasr_vt();
    void clearRound_cloud(Vec2 cell);
    void delete_yans_ball(Node* n);

    // ==== open face and unsupported bubbles: what no longer holds (GameLayer_detach.cpp)
    void Check_Side_Vt();
    void check_first_layer(CellTable<bool> seeds);
    void Check_round_enpty(std::map<BubbleKey, bool> cells);
    void check_drop();
    void drop_round(Bubble* b);
    // Prepares the drop search without running it: copies the roots into its first layer and
    // empties the held-up list and the bat cells, as every caller of check_drop does first.
    void prepareDropSearch();
    // A board bubble (or the shot) about to die keeps one reference until the after-shot
    // sequence has taken it off the board map, so that no list points at a bubble its death freed.
    void keepUntilErased(Bubble* b);

    // ==== falling bubbles released into the physics, and the pots (GameLayer_release.cpp)
    void dropBall(Bubble* b);
    void Unite_Fall_ball();
    void ball_down(Bubble* b);
    void AfterUnite_Fall_ball();
    void check_drop_into();
    void Ball_touch_pot(Vec2 point, int kind);
    void dropBall_last(Node*);
    void pat_shake(bool on);
    void pat_shake_deley_close(Node*);
    void change_m_is_shake(Node*);

    // ==== score labels, combo, splashes (GameLayer_score.cpp)
    void show_add_score(bool a, Vec2 pos, int score, float delay, bool b);
    void addScore(int n);
    Node* Comb_effect(int count, int total);
    void comb();
    void comb_false();
    void show_comb_by_tag(int tag);
    void limit_comb();
    void show_comb_end(Node*);
    void show_waterFlower(Vec2 pos, int pot);
    void show_water_score_Node(Node* anchor, int score);
    void show_water_score(int pot, int score);
    engine::ActionInterval* Add_moveAction(float scale, float delay);
    void Score_self(Node* n);
    void make_pear(Node* n);
    void make_dispear(Node* n);
    void Hot_animationEvent(Armature* armature, MovementEventType event, const std::string& name);

    // ==== special-bubble reactions and three-eye spawns (GameLayer_specials.cpp)
    void Deley_Light_or_magic(int row, bool magic);
    void Deley_play_MagicEffect(Node* n);
    void Deley_play_lightingEffect(Node* n);
    void clearOneFloor(int row, bool magic);
    void Lighting_effect(int row);
    void Magic_effect(int row);
    void LightingDie_effect();
    void Black_hole(Vec2 cell, Vec2 position);
    void check_lavapop();
    void deley_drop_lava(Node*);
    void Check_Zombie();
    void Check_ThreeEye();
    void change_DiscolorType();
    void updateAllBlack();
    void Deley_balck_dispear(Node* n);
    void Add_Game_ball(std::vector<Vec2> cells);

    // ==== level targets and stars (GameLayer_target.cpp)
    void check_target();
    void check_target(Node*);
    void show_topStarFly(Vec2 from);
    void collect_light(Node*);
    void collect_star(int n);
    void startStart(Armature* armature, MovementEventType event, const std::string& name);
    void collect_star_end(Node*);
    bool m_check_besideTarget(Vec2 cell);
    void light_collect_sound(Node*);

    // ==== pre-level props: lava shots, ten more balls, the butterfly elf (GameLayer_props.cpp)
    void use_lave();
    bool use_addtenball();
    void Start_ButterflyElf(Node*);
    void Start_ButterflyElf();
    void Sprite_xuanz(Node*);
    void Sprite_bian(Node*);
    void Sprite_feixin(Node*);
    void Find_ButterflyElf();
    void Find_one_ButterflyElf();
    void Show_Sprite_change_light(Vec2 position);
    void use_addten(Node*);
    void use_addten();
    void Start_AddBall(Node*);
    void End_AddBall(Node*);

    // ==== potions: fire rain, potion scenes, three shots in view, the aim (GameLayer_potions.cpp)
    bool use_Sparksrain();
    void use_FireRain_start(Node*);
    void use_FireRain();
    void check_FireRain_ball();
    void use_firerainEffect(Node*);
    void use_firerainEffect_bomb(Node*);
    void use_firerain(Node*);
    void End_use_firerain(Node*);
    void Start_Oracle();
    void End_Oracle(Node*);
    void Start_aim();
    void Draw_aim(Node*);
    void Draw_aim_left(Node*);
    void End_aim(Node*);
    void show_magic_shcool_see(Node*);
    void show_magic_shcool_firerain(Node*);
    void show_magic_shcool_aim(Node*);
    void show_magic_shcool_byTag(int tag);
    void auxiliaryLine(Vec2 point);

    // ==== added shots, the launcher coming ready, the hand-over to play (GameLayer_launcher.cpp)
    void Cohesion_ball();
    void Start_Cohesion_ball(Node*);
    void End_Cohesion_ball(Node*);
    void change_halo(Node*);
    void End_all_other_item(Node*);
    void add_ball(int n, Vec2 from);
    void add_ball(Node*);
    void add_ball_end(Node*);
    void show_add_ball_light();

    // ==== one-shot effects the whole layer uses (GameLayer_effects.cpp)
    void MagicBomb_effect(Node* parent, float scale, Vec2 at);
    void Magic_bomb_effect(Node*);
    void bomb_effect(Node*);
    void animationEvent(Armature* armature, MovementEventType event, const std::string& name);
    void delete_self(Node*);
    void LightIngAll_black(Node*);
    void LightIngAll_black_off(Node*);

    // ==== in-game boosters, purchases, unlocks (GameLayer_boosters.cpp)
    void Buy_Item(engine::Ref* sender, TouchEventType event);
    void Buy_GameLayer_item(int index, bool bought);
    void Use_item_ball(int kind);
    void back_use_item_ball() override;
    void show_windows_buy_Gold();
    void Item_Buy_action(int index);
    void Item_Buy_action_use(Node*);
    void Check_has_guide();
    void Item_unlock_Arm(int code);
    void Item_unlock(int code);
    void animationEvent_Item_lock(Armature* armature, MovementEventType event, const std::string& name);
    void YD_item_use(Node*);
    void YD_item();
    void Countdown(float dt);
    void online_geprops() override;
    void use_rainbow();
    void use_fire();
    void use_magic();
    bool check_noMoneyUseItem();
    void Stop_item_action(Node*);
    void Item_scale(Node*);
    void Item_rand_shake(float dt);

    // ==== cut-scenes, loss, revive, end of level (GameLayer_end.cpp)
    void StartCutscenes();
    void StartCutscenes_end(Armature* armature, MovementEventType event, const std::string& name);
    void FBguide();
    void Check_is_gameOver();
    void Check_no_shoot_ball(Node*);
    void delay_show_revive(Node*);
    void add_five_ball_and_lava() override;
    void cancle_revive(BubbleNum counts) override;
    void EndCustscenes();
    void EndCutscenes_end(Armature* armature, MovementEventType event, const std::string& name);
    void Firework(Node*);
    void delay_show_gamewin(Node*);
    void show_gamewin();
    void delay_show_gameover(Node*);
    void show_gameover();
    void delay_show_Task(Node*);
    void Check_has_reward();
    void shoot_all_balls();
    void shoot_allBall(Node*);
    void has_shoot_all_balls(Node*);
    void All_white();
    void All_white(Node*);
    void LightIngAll_white(Node*);
    void Armature_delete_self(Armature* armature, MovementEventType event, const std::string& name);
    void null_event(Armature* armature, MovementEventType event, const std::string& name);
    void animationEvent_after_shengli(Armature* armature, MovementEventType event, const std::string& name);
    void animationEvent_after_shibai(Armature* armature, MovementEventType event, const std::string& name);

    // ==== trapped animals and gears (GameLayer_animals.cpp)
    void init_animal();
    void check_roundAnimal();
    void check_animal_drop();
    void Animal_move(std::vector<Bubble*> cells);
    void Deley_animal_light(Node*);
    void Deley_animal_fly(Node*);
    void show_animalFly(Vec2 from, int cells);
    void ClearRecent_Mouse(Vec2 cell);
    void Mouse_rotary(bool turn);
    void removeDoomedGears();
    void turnGears();
    void animationEvent_Mouse_hitend(Armature* armature, MovementEventType event, const std::string& name);

    // ==== boss and shields (GameLayer_boss.cpp)
    void init_Boss();
    void check_roundBoss();
    void add_boss();
    void Boss_fly(Node*);
    void hit_boss(Bubble* cell);
    void dropboss(Bubble* cell);
    void BossanimationEvent(Armature* armature, MovementEventType event, const std::string& name);
    void caofeng_to_daiji(Armature* armature, MovementEventType event, const std::string& name);

    // ==== rotating board and ghost, board coordinates and walls (GameLayer_wheel.cpp)
    bool Check_hit_wall(Vec2 p);
    void Check_hitWalls();
    void Check_hitWall();
    void start_check_Hitwall(Node*);
    void end_check_Hitwall(Node*);
    void Always_vertical(Bubble* bubble);
    Vec2 GetPosFromAngle(Vec2 v);
    Vec2 GetPosFromBackAngle(Vec2 v);
    void init_ghost();
    void ghost_rotary(float angle, Vec2 hit);
    void keep_ghost_on();
    void show_ghostFly();
    void Check_Ghost_is_gameover();
    void animationEvent_ghost_hitend(Armature* armature, MovementEventType event, const std::string& name);
    void Dragon_Rotate(float d, float t);

    // ==== bats (GameLayer_bats.cpp)
    void Bat_add_score(Bat* bat, int points);
    void FlyingBatBall(std::vector<Vec2> cells);
    void BatBall_Fly(Bubble* rider, Vec2 cell);
    void FlyingBatBall_EndAction(Node* rider);
    void BatBall_FlyAway(Vec2 p);
    void Check_Flying_bat();
    void delay_init_bat(Node*);
    void Bat_fly_sound();
    bool Check_bat_fly_out(Vec2 cell);

    // ==== what the aim line, the heads-up layers, the bats and the Java receiver read and set
    float visibleWidth() const { return m_visibleWidth; }
    float visibleHeight() const { return m_visibleHeight; }
    Node* boardNode() const { return m_bubble_parent; }
    BubbleMap& board() { return m_bubble_map; }
    const BubbleMap& board() const { return m_bubble_map; }
    const std::vector<Bubble*>& shotQueue() const { return m_shoot_ball_vt; }
    // The bubbles held up from the roots (the rotating board's aim candidates) and the open face
    // (every other board's), as the last searches found them.
    const std::vector<Bubble*>& heldUp() const { return m_connect_vt; }
    const std::vector<Bubble*>& openFace() const { return m_side_vt; }
    const Normal_Data& levelData() const { return m_level_data; }
    // The shots left in this attempt (the level record's count, spent shot by shot).
    void setShotsLeft(int shots) { m_level_data.shots = shots; }
    bool playing() const { return m_playing; }
    // The aim: its direction, the kind of the loaded shot, how far the line reaches, whether the
    // third-shot potion lights it, the bubble it ends on and the row lit for a magic shot.
    Vec2 aimDirection() const { return m_shoot_dir; }
    void setAimDirection(const Vec2& direction) { m_shoot_dir = direction; }
    int aimKind() const { return m_aim_kind; }
    void setAimKind(int kind) { m_aim_kind = kind; }
    float aimReach() const { return m_hit_dist; }
    bool aimLit() const { return m_potion_3; }
    void setAimTarget(Bubble* target) {
        m_aim_target = target;
        m_aim_target_it = target ? m_bubble_map.find(keyOf(target)) : m_bubble_map.end();
    }
    int litRow() const { return m_light_row; }
    void setLitRow(int row) { m_light_row = row; }
    Shoot_ui* shooterDisplay() const { return m_shoot_ui; }
    GameBottom_ui* bottomBar() const { return m_bottom_ui; }
    GameBox2d* physics() const { return m_box2d; }
    // The pre-level props chosen for this attempt (or unlocked in it): ten more shots, lava
    // shots, the butterfly elf.
    bool tenMoreProp() const { return m_prop_addTen; }
    bool lavaProp() const { return m_prop_lava; }
    bool elfProp() const { return m_prop_butterfly; }
    int score() const { return m_score; }
    int starsCollected() const { return m_star_num; }
    int scorePercent() const { return m_score_percent; }
    void setScorePercent(int percent) { m_score_percent = percent; }
    // The next open-face search runs in full even on the board it last searched.
    void forgetKeptOpenFace() { m_side_board_valid = false; }

    // ==== state the tests read (the layer alone writes it)
    const std::vector<engine::Sprite*>& roofStars() const { return m_roofStars_vt; }
    const std::vector<int>& boardColours() const { return m_color_vt; }
    bool aimsUp() const { return m_aimUp; }
    int boosterToBuy() const { return m_buy_item_kind; }
    bool checksWalls() const { return m_check_hitwall; }
    const Vec2& hitPoint() const { return m_hit_pos; }
    bool itemShot() const { return m_item_shoot; }
    bool afterShot() const { return m_after_shoot; }
    bool poppedThisShot() const { return m_pop_this_shot; }
    float scrollDelay() const { return m_poplayer_delay; }
    bool allBlack() const { return m_all_black; }
    bool skipsNextTouch() const { return m_skip_next_touch; }
    float changeTipTime() const { return m_change_tip_time; }
    float itemShakeTime() const { return m_item_shake_time; }
    int frameTick() const { return m_frame_tick; }
    bool comboFree() const { return m_comb_free; }
    bool bossWrongHit() const { return m_boss_wrong_hit; }
    int blackTopCount() const { return m_black_top_count; }
    int fallTick() const { return m_fall_tick; }
    bool scoreShaking() const { return m_is_shake; }
    bool fastFireRainUsed() const { return m_fireRain_fast_used; }
    int lavaCycle() const { return m_lava_cycle; }
    const std::vector<Bubble*>& fireRainTargets() const { return m_fireRain_vt; }
    int fireRainIndex() const { return m_fireRain_index; }
    const Vec2& addBallOrigin() const { return m_addBall_from; }
    bool gameOverShown() const { return m_gameover_shown; }
    const BubbleNum& lossCounts() const { return m_lose_bubbleNum; }
    bool shotAllBalls() const { return m_has_shoot_allBall; }
    const std::vector<Bubble*>& animalCells() const { return m_animal_cell_vt; }
    Armature* witch() const { return m_witch; }
    engine::Sprite* blackBottom() const { return m_black_bottom; }
    engine::Sprite* blackTop() const { return m_black_top; }
    const std::map<BubbleKey, Bubble*>& batRiders() const { return m_batFly_map; }

    const std::vector<Bubble*>& roots() const { return m_root_vt; }
    const CellTable<bool>& openFaceCells() const { return m_side_map; }
    bool canSwapShot() const { return m_can_change_ball; }
    int touchCount() const { return m_touch_count; }
    Bubble* aimTarget() const { return m_aim_target; }
    const Vec2& landingPoint() const { return m_landing_pos; }
    bool hasGuide() const { return m_has_guide; }
    int waterTick() const { return m_water_tick; }
    int poolFrame() const { return m_pool_frame; }
    bool poolsFilled() const { return m_pool_done; }
    int blackBottomCount() const { return m_black_bottom_count; }
    int targetProgress() const { return m_target_progress; }
    bool targetDone() const { return m_target_done; }
    int scrollSpeed() const { return m_poplayer_time; }
    int elfRow() const { return m_butterfly_row; }
    int shotsStillToAdd() const { return m_addBall_left; }
    int boosterIndex() const { return m_item_index; }
    bool winEnded() const { return m_win_end; }
    bool cutscenePlaying() const { return m_cutscene_playing; }
    Node* boss() const { return m_boss; }
    Node* ghost() const { return m_ghost; }
    lineNode* aimLine() const { return m_lineNode; }
    BatControl* bats() const { return m_batControl; }
    GameTop_ui* topBar() const { return m_top_ui; }
    GamePotBefore_ui* potsBack() const { return m_potBefore_ui; }
    GamePotAfter_ui* potsFront() const { return m_potAfter_ui; }
    Node* aimSparks() const { return m_shoot_lizi; }
    const std::vector<engine::Label*>& scoreLabels() const { return m_ClearScore_vt; }
    const std::vector<engine::Label*>& goldScoreLabels() const { return m_YellowClearScore_vt; }
    const std::vector<engine::Label*>& dropScoreLabels() const { return m_dropScore_vt; }
    const std::vector<Armature*>& potGlows() const { return m_water_bw_vt; }
    // True while the launcher holds no shot to fire (the queue is being refilled).
    bool noShootBall() const { return m_no_shoot_ball; }
    bool touchEnabled() const { return m_touch_enable; }
    bool won() const { return m_is_win; }
    bool addingShots() const { return m_adding_ball; }
    bool boosterSelected() const { return m_item_selected; }
    bool ignoresNextRelease() const { return m_touch_cancel_once; }
    // The shot's flight: whether one flies now, the kind the last collision test saw, the shot the
    // after-shot sequence will read, and the seconds since the last one landed.
    bool shotInFlight() const { return m_is_shooting; }
    int shotKind() const { return m_shoot_kind; }
    Bubble* flownShot() const { return m_last_shoot_ball; }
    float shootCoolTime() const { return m_shootCoolTime; }
    int launcherHaloKind() const { return m_shoot_item_index; }
    bool recolorPending() const { return m_recolor_added; }
    bool lavaShifted() const { return m_lava_shift; }
    int bottomRow() const { return m_bottom_row; }
    int wallSoundTick() const { return m_wall_sound_tick; }
    int batSoundTick() const { return m_bat_sound_tick; }
    // The combo: its steps, the hints waiting to be shown, whether the pots count double.
    int comboSteps() const { return m_comb_num; }
    const std::vector<int>& pendingComboHints() const { return m_comb_tag_vt; }
    bool potsDoubled() const { return m_pot_double; }
    // Fallen colour bubbles counted by kind 0-4.
    const std::vector<int>& fallenByColour() const { return m_bubbleNum_vt; }
    // What the last searches and pops left: the cells erased, the group popping, the bubbles
    // waiting to fall together, the riders waiting for a flight and the cells they may fly to.
    const std::vector<Vec2>& erasedCells() const { return m_erasr_vt; }
    const std::vector<Bubble*>& popGroup() const { return m_pop_vt; }
    const std::vector<Bubble*>& pendingFalls() const { return m_unite_fall_vt; }
    const std::vector<Bubble*>& waitingRiders() const { return m_bat_vt; }
    const std::vector<Vec2>& riderLandingCells() const { return m_batFly_pos_vt; }
    const std::vector<Bubble*>& lavaChain() const { return m_lava_vt; }
    int threeEyeSpawnsLeft() const { return m_addGame_num; }
    const std::vector<Bubble*>& threeEyes() const { return m_threeEye_vt; }
    const std::vector<Bubble*>& gears() const { return m_gear_vt; }
    // The animals' cage groups with their pictures, and the cage cells handed over to be freed.
    const std::vector<std::vector<Bubble*>>& animalGroups() const { return m_animal_group_vt; }
    const std::vector<engine::Sprite*>& animalCages() const { return m_animal_sprite_vt; }
    const std::vector<Bubble*>& handedAnimalCells() const { return m_animal_drop_vt; }
    const std::vector<std::vector<Bubble*>>& bossGroups() const { return m_boss_group_vt; }
    const std::vector<engine::Sprite*>& bossShields() const { return m_boss_shield_vt; }

    // ==== set-ups for the tests and the benchmarks: states the play flow reaches by itself,
    // put in place directly so that one step can be tried from them
    void setPlaying(bool on) { m_playing = on; }
    void setWon(bool won) { m_is_win = won; }
    void setScore(int score) { m_score = score; }
    void setAddingShots(bool adding) { m_adding_ball = adding; }
    void setBoosterSelected(bool selected) { m_item_selected = selected; }
    // The next touch release fires nothing, as after the online gift opened.
    void ignoreNextRelease() { m_touch_cancel_once = true; }
    // A shot flies (or has stopped); the frame's poll marks a flying one as flown.
    void setShotInFlight(bool flying) { m_is_shooting = flying; }
    // The frame's poll has seen `shot` (null: one already gone, read by its kind) fly: the
    // after-shot sequence runs once no shot flies.
    void markShotFlown(Bubble* shot, int kind) {
        m_was_shooting = true;
        m_last_shoot_ball = shot;
        m_shoot_kind = kind;
    }
    // Seconds since the last shot landed; a touch fires only from 0.1 s on.
    void setShootCoolTime(float seconds) { m_shootCoolTime = seconds; }
    // The queue keeps its first `keep` shots; the others leave it and the layer
    // (GameLayer_queue.cpp).
    void trimShotQueue(std::size_t keep);
    // The launcher's halo is redrawn for whatever kind comes into it next.
    void forgetLauncherHalo() { m_shoot_item_index = -1; }
    // The launcher takes new colours once the next added shots are in, as after a revive.
    void setRecolorPending(bool pending) { m_recolor_added = pending; }
    void setLavaShifted(bool shifted) { m_lava_shift = shifted; }
    // The lowest board row that the scroll has brought into view.
    void setBottomRow(int row) { m_bottom_row = row; }
    // The last wall and bat sounds were this many frames ago.
    void setSoundTicks(int frames) { m_wall_sound_tick = m_bat_sound_tick = frames; }
    void setComboSteps(int steps) { m_comb_num = steps; }
    void setPendingComboHints(std::vector<int> tags) { m_comb_tag_vt = std::move(tags); }
    // The next comb() counts a step again, as a new shot's landing allows.
    void allowNextComboStep() { m_comb_added = false; }
    void setPotsDoubled(bool doubled) { m_pot_double = doubled; }
    void setFallenByColour(std::vector<int> counts) { m_bubbleNum_vt = std::move(counts); }
    // The frame's online-time count starts again from nought (it saves every 601 frames).
    void restartOnlineTimeSave() { m_online_save_tick = 0; }
    // The open face and the held-up bubbles, as if the last searches had found these.
    void setOpenFace(std::vector<Bubble*> face) { m_side_vt = std::move(face); }
    void setHeldUp(std::vector<Bubble*> held) { m_connect_vt = std::move(held); }
    // The pop search starts from this one bubble with nothing erased yet, as a landing shot
    // starts it.
    void startPopFrom(Bubble* b) {
        m_erasr_vt.clear();
        m_round_vt.assign(1, b);
        m_pop_vt.assign(1, b);
    }
    // A lava chain starts from this settled lava shot, as its landing starts one.
    void startLavaChain(Bubble* shot) {
        m_lava_vt.assign(1, shot);
        m_lava_ball = shot;
        m_lava_num = 1;
        m_lava_step = 0;
    }
    void setThreeEyeSpawnsLeft(int n) { m_addGame_num = n; }
    void setGears(std::vector<Bubble*> gears) { m_gear_vt = std::move(gears); }
    void setWaitingRiders(std::vector<Bubble*> riders) { m_bat_vt = std::move(riders); }
    // A cage cell handed over to be freed by the next check_animal_drop.
    void handAnimalCell(Bubble* cell) { m_animal_drop_vt.push_back(cell); }
    void setAnimalGroups(std::vector<std::vector<Bubble*>> groups) { m_animal_group_vt = std::move(groups); }
    void setBossGroups(std::vector<std::vector<Bubble*>> groups) { m_boss_group_vt = std::move(groups); }

private:
    // Play state of the GameLayer_*.cpp files; the tests set up scenes through the set-ups above.

    // Board
    BubbleMap m_bubble_map;
    std::vector<Bubble*> m_check_vt;
    std::vector<Bubble*> m_connect_vt;
    std::vector<Bubble*> m_side_vt;
    std::vector<Bubble*> m_threeEye_vt;
    std::vector<Bubble*> m_gear_vt;
    std::vector<Bubble*> m_bat_vt;
    std::vector<Vec2> m_batFly_pos_vt;
    int m_bottom_row = 0;
    std::vector<Bubble*> m_round_vt;
    std::vector<Bubble*> m_pop_vt;
    std::vector<Vec2> m_erasr_vt;
    std::vector<Bubble*> m_unite_fall_vt;

    // Shots
    std::vector<Bubble*> m_shoot_ball_vt;
    bool m_is_shooting = false;
    bool m_was_shooting = false;
    Bubble* m_last_shoot_ball = nullptr;
    int m_shoot_kind = -1;
    float m_shootCoolTime = 0;
    bool m_touch_enable = false;
    int m_shoot_item_index = -1;

    // After-shot sequence
    bool m_recolor_added = false;

    // Level and choices
    int m_score = 0;
    std::vector<int> m_bubbleNum_vt;

    // State flags and timers
    bool m_playing = false;
    bool m_is_win = false;
    bool m_adding_ball = false;
    bool m_item_selected = false;
    bool m_touch_cancel_once = false;
    int m_bat_sound_tick = 0;
    int m_wall_sound_tick = 0;
    std::vector<int> m_comb_tag_vt;
    int m_comb_num = 0;
    bool m_comb_added = false;

    // Falling bubbles and pots
    bool m_pot_double = false;

    // Specials
    std::vector<Bubble*> m_lava_vt;
    Bubble* m_lava_ball = nullptr;
    int m_lava_step = 0;
    int m_lava_num = 0;
    int m_addGame_num = 0;

    // Props and added shots
    bool m_lava_shift = false;

    // Boosters
    int m_online_save_tick = 0;

    // Animals and gears
    std::vector<std::vector<Bubble*>> m_animal_group_vt;
    std::vector<engine::Sprite*> m_animal_sprite_vt;
    std::vector<Bubble*> m_animal_drop_vt;

    // Boss
    std::vector<std::vector<Bubble*>> m_boss_group_vt;
    std::vector<engine::Sprite*> m_boss_shield_vt;

    // Children and pools
    GameBox2d* m_box2d = nullptr;
    std::vector<engine::Label*> m_dropScore_vt;
    std::vector<Armature*> m_water_bw_vt;
    std::vector<Armature*> m_lianji_vt;

    // A picture by sprite-frame name, else by file; null (logged) when neither exists.
    static engine::Sprite* lookSprite(const std::string& name);
    // An armature from "Atlases/<file>.ExportJson" (registered once); null (logged) when missing.
    static engine::Armature* lookArmature(const std::string& file, const std::string& name);
    // The screen point of a shooter-display slot: its position plus its parent's position.
    Vec2 slotPoint(int slot) const;
    // The slot node 0-3 of the shooter display, or null.
    engine::Node* slotNode(int slot) const;

    // Play state written only by the GameLayer_*.cpp files; others read some of it through the
    // accessors above.
    Node* m_bubble_parent = nullptr;
    std::vector<Bubble*> m_root_vt;
    CellTable<bool> m_side_map;                 // the empty cells the open-face search reached
    bool m_can_change_ball = true;
    int m_touch_count = 0;
    Bubble* m_aim_target = nullptr;
    Vec2 m_landing_pos;
    Normal_Data m_level_data;
    bool m_has_guide = false;
    int m_water_tick = 0;
    int m_pool_frame = 0;
    bool m_pool_done = false;
    int m_black_bottom_count = 0;
    int m_target_progress = 0;
    bool m_target_done = false;
    int m_poplayer_time = 600;
    int m_butterfly_row = 0;
    int m_addBall_left = 0;
    int m_item_index = -1;
    bool m_win_end = false;
    bool m_cutscene_playing = false;
    Node* m_boss = nullptr;
    Node* m_ghost = nullptr;
    lineNode* m_lineNode = nullptr;
    BatControl* m_batControl = nullptr;
    Shoot_ui* m_shoot_ui = nullptr;
    GameTop_ui* m_top_ui = nullptr;
    GamePotBefore_ui* m_potBefore_ui = nullptr;
    GamePotAfter_ui* m_potAfter_ui = nullptr;
    Node* m_shoot_lizi = nullptr;
    std::vector<engine::Label*> m_ClearScore_vt;
    std::vector<engine::Label*> m_YellowClearScore_vt;
    std::map<BubbleKey, Bubble*> m_batFly_map;
    std::vector<engine::Sprite*> m_roofStars_vt;
    std::vector<int> m_color_vt;
    bool m_aimUp = false;
    int m_buy_item_kind = 0;
    bool m_check_hitwall = false;
    Vec2 m_hit_pos;
    bool m_item_shoot = false;
    bool m_after_shoot = false;
    bool m_pop_this_shot = false;
    float m_poplayer_delay = 0;
    bool m_all_black = false;
    bool m_skip_next_touch = false;
    float m_change_tip_time = 0;
    float m_item_shake_time = 0;
    int m_frame_tick = 0;
    bool m_comb_free = true;
    bool m_boss_wrong_hit = false;
    int m_black_top_count = 0;
    int m_fall_tick = 0;
    bool m_is_shake = false;
    bool m_fireRain_fast_used = false;
    int m_lava_cycle = -1;
    std::vector<Bubble*> m_fireRain_vt;
    int m_fireRain_index = 0;
    Vec2 m_addBall_from;
    bool m_gameover_shown = false;
    BubbleNum m_lose_bubbleNum;
    bool m_has_shoot_allBall = false;
    std::vector<Bubble*> m_animal_cell_vt;
    Armature* m_witch = nullptr;
    engine::Sprite* m_black_bottom = nullptr;
    engine::Sprite* m_black_top = nullptr;
    float m_visibleWidth = 0;
    float m_visibleHeight = 0;
    CellTable<Bubble*> m_side_bubble_map;       // the open-face bubbles it found
    // What the open face above was found for (the board's cells and the seed row): the touch-down
    // and the shot search the same board, the second one is skipped.
    std::vector<std::pair<BubbleKey, Bubble*>> m_side_board;
    int m_side_board_seed[3] = {0, 0, 0};   // seed row, grid parity, level mode
    bool m_side_board_valid = false;
    Vec2 m_shoot_dir;
    int m_aim_kind = 0;
    float m_hit_dist = 0;
    BubbleMap::iterator m_aim_target_it;
    int m_light_row = -100;
    bool m_potion_3 = false;
    bool m_prop_addTen = false;
    bool m_prop_lava = false;
    bool m_prop_butterfly = false;
    int m_score_percent = 0;
    int m_star_num = 0;
    GameBottom_ui* m_bottom_ui = nullptr;
    engine::Size m_visibleSize;
    std::vector<Bubble*> m_canSee_bubble_vt;
    std::vector<Bubble*> m_checked_vt;
    std::vector<std::unique_ptr<engine::RefGuard>> m_erasr_keep_vt;   // dropped after each shot
    bool m_erasr_found = false;
    bool m_first_frame = false;
    bool m_no_shoot_ball = false;
    float m_change_ball_time = 0.2f;
    bool m_hit_flag = false;
    float m_pop_stagger = 0.08f;   // spacing of staggered deaths in a pop
    int m_level = 0;
    bool m_potion_seeThree = false;
    bool m_potion_2 = false;
    bool m_fall_pending = false;
    int m_fireRain_num = 6;
    int m_butterfly_step = 16;
    Vec2 m_aim_demo_pos;
    bool m_noShot_check = false;
    bool m_cutscene_on = true;   // the start and end cut-scenes are played
    std::vector<Bubble*> m_boss_cell_vt;
    std::vector<Armature*> m_simple_die_vt;
    std::vector<Armature*> m_water_flower_vt;
    std::vector<Node*> m_score_lizi;

    engine::EventListener* m_touchListener = nullptr;      // held by the dispatcher
    engine::EventListener* m_keyboardListener = nullptr;   // held by the dispatcher
};
