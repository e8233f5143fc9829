// The play layer: scene entry, construction, initialisation, start of play, the frame update,
// the display pools and teardown.
#include "Classes/bubble/play/GameLayer.h"

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/Dispatch.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameBottom_ui.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/GamePotAfter_ui.h"
#include "Classes/bubble/play/GamePotBefore_ui.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/play/lineNode.h"
#include "Classes/bubble/ui/PBGameSet.h"
#include "platform/android/log.h"
#include "platform/clock.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

constexpr int kSceneTag = 10;

template <class T>
void releaseAll(std::vector<T*>& pool) {
    for (T* entry : pool) entry->release();
    pool.clear();
}

}  // namespace

BubbleKey keyOf(const Bubble* b) { return keyOf(b->get_m_pos()); }

// ---------------------------------------------------------------- scene entry

engine::Scene* GameLayer::scene(int level, int potion, bool prop1, bool prop2, bool prop3) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->choosePlay(level, potion, prop1, prop2, prop3);

    GameLayer* layer = new GameLayer();
    if (layer->levelData().colourCount < 1) {
        // The builder refused the level file: no queue can be drawn; the caller keeps its scene.
        android::logPrint(android::LOG_ERROR, engine::kLogTag, "GameLayer: level %d cannot be played", level);
        data->setInGame(false);
        layer->release();
        return nullptr;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer, 0, kSceneTag);
    layer->release();
    return scene;
}

// ---------------------------------------------------------------- construction

GameLayer::GameLayer() {
    Layer::init();
    BubbleDataManager* data = BubbleDataManager::getInstance();

    if (data->isFirstLogin() && data->getPlayLevel() == 1) {
        m_has_guide = true;
        Umeng_Level(1, 2);
        data->setFirstLogin(false);
    }
    if (data->getPlayLevel() == 4 || data->getPlayLevel() == 11 || data->getPlayLevel() == 21) m_has_guide = true;

    m_lineNode = lineNode::create();
    addChild(m_lineNode, 1, "LineNode");
    if (engine::Node* receiver = bubble::dispatch::newReceiver()) addChild(receiver, 9999);
    m_box2d = GameBox2d::create();
    addChild(m_box2d);
    m_batControl = BatControl::create();
    addChild(m_batControl);
    // The settings panel stays still until play starts.
    if (PBGameSet* panel = PBGameSet::create()) {
        panel->setInGame(true);
        panel->setCannotouch(false);
        addChild(panel, 20, "PBGameSet");
    }

    m_black_bottom = lookSprite("720_1040.png");
    if (m_black_bottom) {
        m_black_bottom->setColor(engine::Color3B(0, 0, 0));
        m_black_bottom->setScale(5);
        m_black_bottom->setVisible(false);
        m_black_bottom->setOpacity(65);
        addChild(m_black_bottom, 0);
    }

    data->setInGame(true);
    m_visibleSize = engine::Director::getInstance()->getVisibleSize();
    m_visibleWidth = m_visibleSize.width;
    m_visibleHeight = m_visibleSize.height;

    m_bubbleNum_vt.assign(5, 0);
    platform::random::seed(static_cast<unsigned int>(platform::clock::wallSeconds()));

    GameLayerInit();

    m_black_top = lookSprite("720_1040.png");
    if (m_black_top) {
        m_black_top->setColor(engine::Color3B(0, 0, 0));
        m_black_top->setScale(5);
        m_black_top->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
        m_black_top->setVisible(false);
        m_black_top->setOpacity(165);
        addChild(m_black_top, 4);
    }
}

void GameLayer::GameLayerInit() {
    setName("GameLayer");
    scheduleUpdate();

    m_shoot_lizi = engine::Node::create();
    m_shoot_lizi->retain();   // placed by init_ui; held until then so a refused level frees it
    for (const char* name : {"fasheqi_lizi", "fasheqi_lizi1"}) {
        if (engine::ParticleSystem* p = engine::ParticleSystem::create("Shoot_x_0.plist")) {
            m_shoot_lizi->addChild(p, 4, name);
        } else {
            android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no particles Shoot_x_0.plist");
        }
    }
    m_shoot_lizi->setScale(1);
    m_shoot_lizi->setVisible(false);

    BubbleDataManager* data = BubbleDataManager::getInstance();
    m_level = data->getPlayLevel();
    m_potion_seeThree = data->getPlayPotion() == 1;
    m_potion_2 = data->getPlayPotion() == 2;
    m_potion_3 = data->getPlayPotion() == 3;
    m_prop_addTen = data->getPreProp1();
    m_prop_lava = data->getPreProp2();
    m_prop_butterfly = data->getPreProp3();

    m_hit_dist = m_visibleWidth / 22 * 1.45f;

    engine::TouchListener* touch = engine::TouchListener::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touch->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    getEventDispatcher()->addListener(touch, this);
    m_touchListener = touch;
    engine::KeyboardListener* keys = engine::KeyboardListener::create();
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode k, engine::Event* e) { onKeyReleased(k, e); };
    getEventDispatcher()->addListener(keys, this);
    m_keyboardListener = keys;

    m_level_data = Algorithm::GetGameData(m_level);
    if (m_level_data.colourCount < 1) return;   // refused; the scene entry gives up

    data->setReturnLevel(m_level);
    data->addLimitPackge();

    init_Witch_cat();
    init_Bubble();
    init_ui();

    if (m_bottom_ui) {
        m_bottom_ui->update_item_number();
        for (engine::ui::Button* button : {m_bottom_ui->Button_rainbow, m_bottom_ui->Button_fire, m_bottom_ui->Button_magic}) {
            if (!button) continue;
            button->addTouchEventListener([this](engine::Ref* sender, TouchEventType type) { Buy_Item(sender, type); });
        }
    }

    m_box2d->init_world();
    m_box2d->init_pat();
    init_animal();
    init_Boss();
    check_target();

    m_touch_enable = false;
    for (std::size_t i = 0; i < m_shoot_ball_vt.size() && i < 3; ++i)
        m_shoot_ball_vt[i]->setVisible(false);

    if (m_potion_2) {
        runAction(engine::CallFuncN::create([this](Node* n) { Check_poplayer_end(n); }));
    } else {
        m_poplayer_time = 1500;
        // The wait is measured before the move starts.
        const float wait = check_poplayer_times();
        runAction(engine::Sequence::create(engine::CallFuncN::create([this](Node* n) { Check_poplayer(n); }),
                                           engine::DelayTime::create(wait),
                                           engine::CallFuncN::create([this](Node* n) { Check_poplayer_end(n); })));
    }

    update_shoot_color(true);
}

void GameLayer::GameLayerInit(Node*) { GameLayerInit(); }

// ---------------------------------------------------------------- start of play

void GameLayer::Ready_game() {
    use_lave();
    if (use_Sparksrain()) return;
    if (use_addtenball()) return;
    check_poplayer();
    Cohesion_ball();
}

void GameLayer::StartGame() {
    FBguide();
    add_boss();
    if (auto* panel = dynamic_cast<PBGameSet*>(getChildByName("PBGameSet"))) panel->setCannotouch(true);
    prepareDropSearch();
    check_drop();
    End_shoot_check();
    check_poplayer();
    if (m_level_data.mode != LevelMode::Wheel) Check_Side_Vt();
    m_shoot_item_index = -1;
    show_ball();
    m_playing = true;
    runAction(engine::Sequence::create(engine::CallFuncN::create([this](Node* n) { delay_init_bat(n); }),
                                       engine::DelayTime::create(0.1f),
                                       engine::CallFuncN::create([this](Node* n) { delay_init_bat(n); })));
}

void GameLayer::startGameBefore() {
    if (m_prop_butterfly) {
        // Touch stays off until the elf's visit ends.
        AudioManager::GetInstance()->playSoundByTag(SoundTag::ElfArrives);
        runAction(engine::CallFuncN::create([this](Node* n) { Start_ButterflyElf(n); }));
    } else {
        m_touch_enable = true;
    }
}

// ---------------------------------------------------------------- frame update

void GameLayer::update(float dt) {
    if (!m_pool_done) fillPoolsStep();
    showLauncherAndDarkening();

    // the shot cool-down and the player's play time run on
    m_shootCoolTime += dt;
    BubbleDataManager* data = BubbleDataManager::getInstance();
    data->setFreeTime(data->getFreeTime() + dt);

    // the online-gift countdown, falling bubbles reaching the pots, and the physics bodies' sprites,
    // which run also while the level is not being played (the end pages watch the pots)
    Countdown(dt);
    check_drop_into();
    if (!m_box2d->fallingBodies().empty()) m_box2d->updateBoxSprite(dt);

    // the rest only while the level is being played
    if (!m_playing) return;

    idleHints(dt);
    // the star bar follows the score
    if (m_top_ui) m_top_ui->Update_Score_bar(m_score_percent);
    // detached bubbles fall a few per frame; when the last has gone, the next drop search runs
    Unite_Fall_ball();
    AfterUnite_Fall_ball();
    // one queued combo hint at a time, each after the last has finished; none after a win
    if (m_is_win) {
        m_comb_tag_vt.clear();
    } else if (!m_comb_tag_vt.empty() && m_comb_free) {
        m_comb_free = false;
        const int tag = m_comb_tag_vt.front();
        m_comb_tag_vt.erase(m_comb_tag_vt.begin());
        show_comb_by_tag(tag);
    }
    // sound throttles and frame counters
    ++m_bat_sound_tick;
    ++m_wall_sound_tick;
    ++m_frame_tick;
    ++m_water_tick;
    // the pots' labels count the balls still falling in the physics
    if (m_potBefore_ui) m_potBefore_ui->Show_pot_score(static_cast<int>(m_box2d->falling().size()));
    // the rotating board is won when fewer than two bubbles are left on it
    if (!m_is_win && !m_adding_ball && m_bubble_map.size() < 2 && m_level_data.mode == LevelMode::Wheel) {
        m_is_win = true;
        check_target();
    }
    // the level's end (a win once nothing falls any more, a loss out of shots); after a win the
    // bats' riders fall
    Check_is_gameOver();
    Check_Flying_bat();
    flyTheShot();
    // while the rotating board turns after a hit, its wall checks run every frame
    if (m_check_hitwall) Check_hitWalls();
    // the shot has landed: the after-shot sequence (pops, drops, target, next shot)
    Check_After_shoot();
}

// The display pools fill a few entries per frame, so entering a level does not stall.
void GameLayer::fillPoolsStep() {
    const int n = m_pool_frame;
    bool counted = true;
    if (n <= 4) {
        init_pool_0();
    } else if (n <= 54) {
        init_pool_1();
    } else if (n <= 104) {
        init_pool_2();
    } else if (n <= 154) {
        m_pool_frame = 155;
        counted = false;
    } else if (n <= 159) {
        init_pool_4();
    } else if (n <= 164) {
        m_pool_frame = 165;
        counted = false;
    } else if (n <= 170) {
        if (m_batControl) m_batControl->init_bat_pool();
    }
    if (counted) {
        m_pool_frame = n + 1;
        if (n >= 221) m_pool_done = true;
    }
}

void GameLayer::showLauncherAndDarkening() {
    // no shot is queued: the launcher's light goes
    if (m_shoot_ball_vt.empty()) {
        if (engine::Node* light = getChildByName("shoot_light")) light->removeFromParent();
    }

    // the darkening of black bubbles shows while one is counted; with none the all-black state ends
    if (m_black_bottom) {
        if (m_black_bottom_count >= 1) {
            m_black_bottom->setVisible(true);
        } else {
            m_black_bottom->setVisible(false);
            m_all_black = false;
        }
    } else if (m_black_bottom_count < 1) {
        m_all_black = false;
    }
    if (m_black_top && m_black_top_count >= 1) m_black_top->setVisible(true);
}

// Hints while the level waits for the player.
void GameLayer::idleHints(float dt) {
    // an idle hint: the booster buttons shake after 10 s without a booster selected
    if (!m_item_selected) {
        m_item_shake_time += dt;
        if (m_item_shake_time > 10) {
            m_item_shake_time = 0;
            if (m_bottom_ui) m_bottom_ui->rand_item_dou();
        }
    }
    // every 5 s the launcher hints that the two shots can be swapped
    if (!m_is_win) {
        m_change_tip_time += dt;
        if (m_change_tip_time > 5) {
            m_change_tip_time = 0;
            if (m_shoot_ui) m_shoot_ui->change_ball_action();
        }
    }
}

void GameLayer::flyTheShot() {
    // the flying shot: a fireball first sees what it will burn; a shot hits bubbles until the win,
    // lava and fireballs also after it
    if (m_is_shooting) m_was_shooting = true;
    m_last_shoot_ball = m_shoot_ball_vt.empty() ? nullptr : m_shoot_ball_vt.front();
    if (m_is_shooting && !m_shoot_ball_vt.empty()) {
        Bubble* front = m_shoot_ball_vt.front();
        if (m_first_frame) {
            if (front->type() == BubbleKind::Fireball) Check_CanSee_bubble_vt();
            m_first_frame = false;
        }
        if (front->type() == BubbleKind::Lava || front->type() == BubbleKind::Fireball || !m_is_win) check_collision();
    }
    if (!m_is_shooting) m_first_frame = true;
}

// ---------------------------------------------------------------- small operations

void GameLayer::pause_game(engine::Ref*, TouchEventType event) {
    if (event != TouchEventType::ENDED) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::Click);
    pause_game();
}

void GameLayer::onKeyReleased(engine::EventKeyboard::KeyCode, engine::Event*) {}

void GameLayer::setTouch(bool on) { m_touch_enable = on; }

void GameLayer::playBGmusic() { AudioManager::GetInstance()->playMusicByID(MusicId::Play); }

void GameLayer::init_data(int level) {
    BubbleDataManager::getInstance()->Readm_propslist(level);
    m_level_data = Algorithm::GetGameData(level);
}

void GameLayer::init_Item_ui() {
    if (!m_bottom_ui) return;
    m_bottom_ui->update_item_number();
    for (engine::ui::Button* button : {m_bottom_ui->Button_rainbow, m_bottom_ui->Button_fire, m_bottom_ui->Button_magic}) {
        if (!button) continue;
        button->addTouchEventListener([this](engine::Ref* sender, TouchEventType type) { Buy_Item(sender, type); });
    }
}

void GameLayer::Umeng_Level(int, int) {}
void GameLayer::Umeng_Item(int) {}
void GameLayer::JNI_Call(int, int, std::string) {}

void GameLayer::animationEvent_after_chongci(Armature*, MovementEventType event, const std::string& name) {
    if (event != MovementEventType::COMPLETE || name != "chongci") return;
    m_win_end = true;
    EndCustscenes();
}

void GameLayer::animationEvent_after_shoot(Armature* armature, MovementEventType event, const std::string& name) {
    if (event != MovementEventType::COMPLETE || name != "yanhuo_bao") return;
    engine::ArmatureData::getInstance()->addFile("UI_kbms2_01/UI_kbms2_01.ExportJson");
    if (engine::Armature* burst = engine::Armature::create("UI_kbms2_01")) {
        burst->setPosition(m_visibleWidth / 2, 0);
        addChild(burst, 10);
        burst->getAnimation()->playWithIndex(1);
        burst->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no armature UI_kbms2_01");
    }
    if (armature) armature->removeFromParent();
}

// ---------------------------------------------------------------- display pools

void GameLayer::init_pool_0() {
    if (engine::Label* label = engine::Label::createWithBMFont("win_label.fnt", "")) {
        label->setName("Bat_score");
        label->setAnchorPoint(Vec2(0.5f, 0));
        label->setScale(0);
        label->retain();
        m_dropScore_vt.push_back(label);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no font win_label.fnt");
    }
}

void GameLayer::init_pool_1() {
    if (engine::Label* label = engine::Label::createWithBMFont("win_label.fnt", "")) {
        label->setAnchorPoint(Vec2(0.5f, 0));
        label->setScale(0.5f);
        label->retain();
        m_ClearScore_vt.push_back(label);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no font win_label.fnt");
    }
}

void GameLayer::init_pool_2() {
    if (engine::Label* label = engine::Label::createWithBMFont("Golden_label.fnt", "")) {
        label->setAnchorPoint(Vec2(0.5f, 0));
        label->setScale(0.5f);
        label->retain();
        m_YellowClearScore_vt.push_back(label);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no font Golden_label.fnt");
    }
}

void GameLayer::init_pool_3() {}

void GameLayer::init_pool_4() {
    if (engine::Armature* light = lookArmature("guangxiantexiao", "guangxiantexiao")) {
        light->setName("guangxiantexiao");
        light->setPosition(0, 0);
        light->retain();
        m_water_bw_vt.push_back(light);
    }
}

void GameLayer::init_pool_5() {}
void GameLayer::init_pool_6() {}

void GameLayer::init_pool_7() {
    if (engine::Armature* burst = lookArmature("XC_lianxiao_Effect", "XC_lianxiao_Effect")) {
        burst->setScale(1);
        burst->retain();
        m_lianji_vt.push_back(burst);
    }
}

void GameLayer::clear_m_dropScore_vt() { releaseAll(m_dropScore_vt); }
void GameLayer::clear_m_ClearScore_vt() { releaseAll(m_ClearScore_vt); }
void GameLayer::clear_m_YellowClearScore_vt() { releaseAll(m_YellowClearScore_vt); }
void GameLayer::clear_m_simple_die_vt() { releaseAll(m_simple_die_vt); }
void GameLayer::clear_m_water_bw_vt() { releaseAll(m_water_bw_vt); }
void GameLayer::clear_m_water_flower_vt() { releaseAll(m_water_flower_vt); }
void GameLayer::clear_m_score_lizi() { releaseAll(m_score_lizi); }
void GameLayer::clear_m_lianji_vt() { releaseAll(m_lianji_vt); }

// ---------------------------------------------------------------- looks

engine::Sprite* GameLayer::lookSprite(const std::string& name) {
    if (engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        return engine::Sprite::createWithSpriteFrameName(name);
    if (engine::Sprite* s = engine::Sprite::create(name)) return s;
    android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no picture %s", name.c_str());
    return nullptr;
}

engine::Armature* GameLayer::lookArmature(const std::string& file, const std::string& name) {
    const std::string path = "Atlases/" + file + ".ExportJson";
    engine::ArmatureData* armatures = engine::ArmatureData::getInstance();
    if (!armatures->hasFile(path) && !armatures->addFile(path)) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no armature file %s", path.c_str());
        return nullptr;
    }
    engine::Armature* a = engine::Armature::create(name);
    if (!a) android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no armature %s", name.c_str());
    return a;
}

// ---------------------------------------------------------------- teardown

GameLayer::~GameLayer() {
    clear_m_dropScore_vt();
    clear_m_ClearScore_vt();
    clear_m_YellowClearScore_vt();
    clear_m_simple_die_vt();
    clear_m_water_bw_vt();
    clear_m_water_flower_vt();
    clear_m_score_lizi();
    clear_m_lianji_vt();

    stopAllActions();
    unscheduleUpdate();
    if (m_touchListener) getEventDispatcher()->removeEventListener(m_touchListener);
    if (m_keyboardListener) getEventDispatcher()->removeEventListener(m_keyboardListener);
    m_touchListener = m_keyboardListener = nullptr;

    // Bubbles belong to their parent nodes; the board map and the queue only point at them.
    m_bubble_map.clear();
    m_shoot_ball_vt.clear();
    m_root_vt.clear();
    m_check_vt.clear();
    m_connect_vt.clear();
    m_side_vt.clear();
    m_last_shoot_ball = nullptr;
    m_aim_target = nullptr;

    if (m_shoot_lizi && !m_shoot_lizi->getParent()) m_shoot_lizi->release();   // never placed
    m_shoot_lizi = nullptr;
    removeAllChildrenWithCleanup(true);

    getActionManager()->removeAllActionsFromTarget(this);
    getScheduler()->unscheduleAllForTarget(this);
}
