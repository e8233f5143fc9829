// The frame of a level: the start cut-scene and the guide shown when play starts, the end-of-level
// test, the win run (the remaining shots fired into the pots, the witch's celebration), the loss
// with its revive offer, both end cut-scenes, the win and loss pages, the flashes, and the pause
// page's entry.
#include <vector>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/play/GameBox2d.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GameOver.h"
#include "Classes/bubble/play/GameWin.h"
#include "Classes/bubble/play/PauseLayer.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/popups/GameBuy.h"
#include "Classes/bubble/popups/LevelRewardLayer.h"
#include "Classes/bubble/ui/LeadLayer.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Skeleton.h"

using engine::Vec2;

namespace {

// The shade uses this order in the layer, and the pictures use it again inside their scene node,
// where equal orders draw in the order they were added.
constexpr int kCutsceneZ = 10;

// A skeleton that can't be made is logged and left out, and the cut-scene runs on without it. Its
// timing hangs on the scene's own action, not on the skeleton.
void addSkeleton(engine::Node* parent, const std::string& name, const Vec2& at) {
    engine::SkeletonNode* spine =
        engine::SkeletonNode::createWithJsonFile("QozSpine/" + name + ".json", "QozSpine/" + name + ".atlas", 1);
    if (!spine) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no skeleton QozSpine/%s.json", name.c_str());
        return;
    }
    // The animation loops, so it never ends by itself; it goes when the shade above it is removed.
    spine->setAnimation(0, "01", true);
    spine->setPosition(at);
    parent->addChild(spine, kCutsceneZ);
}

// As with addSkeleton, a missing picture costs only a warning. The scale applies to this picture
// alone.
void addPicture(engine::Node* parent, const std::string& file, const Vec2& at, float scale = 1) {
    engine::Sprite* s = engine::Sprite::create(file);
    if (!s) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no picture %s", file.c_str());
        return;
    }
    s->setScale(scale);
    s->setPosition(at);
    parent->addChild(s, kCutsceneZ);
}

}  // namespace

// ---------------------------------------------------------------- pause page

void GameLayer::pause_game() {
    if (PauseLayer* page = PauseLayer::create()) {
        page->setName("PauseLayer");
        // Order 130 puts the pause page over the result pages (50 or 120) and the reward page
        // (125), but under the revive offer (152).
        addChild(page, 130);
    }
}

// ---------------------------------------------------------------- start of a level

void GameLayer::StartCutscenes() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::StartCutscene);
    m_cutscene_playing = true;
    // Raised once here and lowered once when the cut-scene ends. It is a count, so other holders
    // of the top darkening are not disturbed.
    ++m_black_top_count;

    const float W = m_visibleWidth, H = m_visibleHeight;
    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), W, H);
    addChild(shade, kCutsceneZ);
    engine::Node* scene = engine::Node::create();
    // With cascading on, the FadeOut run on this node also reaches the pictures under it. The
    // shade is its parent and keeps its own opacity until it is removed.
    scene->setCascadeOpacityEnabled(true);
    shade->addChild(scene);

    const bool hit = m_level_data.mode == LevelMode::Hit;
    const char* titles[4] = {"QOZ/image/sjdbxx.png", "QOZ/image/jjxdw.png", "QOZ/image/jjxjl.png", "QOZ/image/dbdhd.png"};
    // The mode picks one of the four titles, so a mode outside Classic to Hit is read as Classic
    // instead of indexing past the array.
    const int mode = m_level_data.mode >= LevelMode::Classic && m_level_data.mode <= LevelMode::Hit ? m_level_data.mode : LevelMode::Classic;
    addPicture(scene, "QOZ/image/xiaodao.png", Vec2(W / 2, H / 2 - 150));
    addSkeleton(scene, "xx", Vec2(W / 2, H / 2 + 120));
    addSkeleton(scene, hit ? "huli" : "qoz1", Vec2(W / 2, H / 2 - 120));
    addPicture(scene, titles[mode], Vec2(W / 2 + 20, H / 2 - 350), 0.8f);

    // The scene stands for 1.5 s and fades for 0.5 s, so the callback comes after 2 s. Removing
    // the shade takes the scene and its pictures along, and the guide is looked for only once the
    // cut-scene flag is down.
    scene->runAction(engine::Sequence::create(engine::DelayTime::create(1.5f), engine::FadeOut::create(0.5f),
                                              engine::CallFunc::create([this, shade] {
                                                  shade->removeFromParent();
                                                  m_cutscene_playing = false;
                                                  --m_black_top_count;
                                                  Check_has_guide();
                                              })));
}

// The same ending, driven by an armature's COMPLETE event. When no cut-scene is playing the event
// is ignored, so the darkening count is not lowered for it.
void GameLayer::StartCutscenes_end(Armature* armature, MovementEventType event, const std::string&) {
    if (event != MovementEventType::COMPLETE || !m_cutscene_playing) return;
    if (armature && armature->getParent()) armature->removeFromParent();
    m_cutscene_playing = false;
    --m_black_top_count;
    Check_has_guide();
}

void GameLayer::FBguide() {
    if (!m_has_guide) return;
    // The request is used up before the level is looked at, so a level without a guide clears it
    // too, and a second call does nothing until the flag is set again.
    m_has_guide = false;
    int step = -1;
    bool skipTouch = false;
    switch (m_level) {
        case 1: step = LEAD_FIRST; break;
        case 2: step = LEAD_RAINBOW; break;
        case 4: step = LEAD_GHOST; skipTouch = true; break;
        case 5: step = LEAD_FIRE; break;
        case 8: step = LEAD_MAGIC; break;
        case 11: step = LEAD_SAVE; skipTouch = true; break;
        case 21: step = LEAD_BOSS; skipTouch = true; break;
        default: break;
    }
    if (step < 0) return;
    LeadLayer* lead = LeadLayer::create();
    if (!lead) return;
    addChild(lead, LeadLayer::kZOrder);
    lead->setLeadType(static_cast<LeadType>(step));
    // Set only after the guide layer exists: if it can't be created, the player's next touch is
    // not swallowed for nothing.
    if (skipTouch) m_skip_next_touch = true;
    // The first guide needs a known colour in the launcher, so the front shot is turned red, if
    // there is one.
    if (step == LEAD_FIRST && !m_shoot_ball_vt.empty()) m_shoot_ball_vt.front()->change_type(BubbleKind::Red);
}

// ---------------------------------------------------------------- end-of-level test

void GameLayer::Check_is_gameOver() {
    // No verdict while shots are still being added or the whole screen is dark.
    if (m_adding_ball || m_all_black) return;
    if (m_is_win && m_shoot_ball_vt.empty()) {
        // A win is not closed while bubbles are still on their way down, either as physics bodies
        // or in the list of united falls. Until both are empty, a later call has to test again.
        const bool falling = (m_box2d && !m_box2d->falling().empty()) || !m_unite_fall_vt.empty();
        if (!falling) {
            m_playing = false;
            // From here the witch's animation events lead the win on, through
            // animationEvent_after_shengli.
            if (m_witch) m_witch->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent_after_shengli);
        }
    }
    // The flag keeps a single delayed test pending, however often this is called during the half
    // second. Check_no_shoot_ball lowers it again. A won level passes here as well and is turned
    // away there.
    if (m_shoot_ball_vt.empty() && !m_noShot_check) {
        m_noShot_check = true;
        runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                           engine::CallFuncN::create([this](Node* n) { Check_no_shoot_ball(n); })));
    }
}

// ---------------------------------------------------------------- loss and revive

void GameLayer::Check_no_shoot_ball(Node*) {
    m_noShot_check = false;
    // A win reached during the half-second wait still counts, so the loss stops here.
    if (m_is_win) return;
    m_playing = false;
    if (m_witch) m_witch->getAnimation()->play("shibai");
    runAction(engine::CallFuncN::create([this](Node* n) { delay_show_revive(n); }));
    // The handler is an empty one: it replaces whatever was set before, so the end of "shibai"
    // starts nothing.
    if (m_witch) m_witch->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent_after_shibai);
}

void GameLayer::delay_show_revive(Node*) {
    // The loss page may already be open by the time this action runs; then neither the offer nor
    // the cut-scene is wanted.
    if (m_gameover_shown) return;
    const BubbleNum counts = Algorithm::GetBubbleNum(m_bubbleNum_vt.data(), false);
    // The offer needs a revive left, a video ready and a page that could be created. If one of
    // these fails, control falls through to the loss cut-scene below.
    if (BubbleDataManager::getInstance()->getReviveNum() > 0 && GameLogic::one()->isAdReady(GameBuy::kVideoPosition, "video")) {
        if (GameBuy* offer = GameBuy::createBuy(m_level_data.mode, m_target_progress, m_level_data.target, counts)) {
            offer->setName("gameover");
            offer->setAnchorPoint(Vec2(0.5f, 0.5f));
            offer->setPosition(-m_visibleWidth / 2, -m_visibleHeight / 2);
            addChild(offer, 152);
            return;
        }
    }
    // Both values must be set before the call: EndCustscenes reads m_win_end at once to choose its
    // pictures, and m_lose_bubbleNum two seconds later for the loss page.
    m_win_end = false;
    m_lose_bubbleNum = counts;
    EndCustscenes();
}

void GameLayer::add_five_ball_and_lava() {
    if (m_witch) {
        m_witch->getAnimation()->play("xiuxian");
        m_witch->getAnimation()->play("daiji");
    }
    Check_hitWalls();
    // With the win flag down, running out of the five added shots leads through
    // Check_no_shoot_ball to a loss again, unless the flag has been raised meanwhile.
    m_is_win = false;
    m_recolor_added = true;
    add_ball(5, Vec2(0, 0));
}

// Joins the path delay_show_revive takes without an offer, but with the counts handed in rather
// than taken afresh.
void GameLayer::cancle_revive(BubbleNum counts) {
    m_win_end = false;
    m_lose_bubbleNum = counts;
    EndCustscenes();
}

// ---------------------------------------------------------------- end cut-scenes and pages

void GameLayer::EndCustscenes() {
    m_cutscene_playing = true;
    ++m_black_top_count;
    const float W = m_visibleWidth, H = m_visibleHeight;
    // Copied now so that the pictures and the page opened two seconds later agree, even if
    // m_win_end changes in between.
    const bool won = m_win_end;

    engine::LayerColor* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), W, H);
    addChild(shade, kCutsceneZ);
    // This node keeps its opacity to itself: the pictures stay fully visible while it fades.
    engine::Node* scene = engine::Node::create();
    shade->addChild(scene);

    if (won) {
        AudioManager::GetInstance()->playMusicByID(MusicId::Win);
        // Fireworks sound at 0.3, 0.4 and 0.5 s. The sequence runs on the layer, not on the scene,
        // so it doesn't depend on the shade staying.
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(0.3f), engine::CallFuncN::create([this](Node* n) { Firework(n); }),
             engine::DelayTime::create(0.1f), engine::CallFuncN::create([this](Node* n) { Firework(n); }),
             engine::DelayTime::create(0.1f), engine::CallFuncN::create([this](Node* n) { Firework(n); })}));
        addSkeleton(scene, "xx", Vec2(W / 2, H / 2 + 120));
        addSkeleton(scene, "qoz3", Vec2(W / 2 + 50, H / 2 - 170));
        addPicture(scene, "QOZ/image/dsl.png", Vec2(W / 2 + 20, H / 2 - 350), 0.8f);
    } else {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::LossCutscene);
        addPicture(scene, "QOZ/image/xiaodao.png", Vec2(W / 2, H / 2 - 150));
        addSkeleton(scene, "qoz2", Vec2(W / 2, H / 2 - 120));
        addPicture(scene, "QOZ/image/ppywl.png", Vec2(W / 2 + 20, H / 2 - 350), 0.8f);
    }

    // As the fade doesn't reach the pictures, it only adds half a second to the wait: 1.5 + 0.5 =
    // 2 s until the page opens.
    scene->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.5f), engine::FadeOut::create(0.5f), engine::CallFunc::create([this, shade, won] {
            shade->removeFromParent();
            m_cutscene_playing = false;
            --m_black_top_count;
            if (won) {
                // A win goes through delay_show_gamewin, which stops the shaking and the sound by
                // way of show_gamewin; the loss branch has to do that itself.
                runAction(engine::CallFuncN::create([this](Node* n) { delay_show_gamewin(n); }));
                return;
            }
            pat_shake(false);
            AudioManager::GetInstance()->stopSoundByTag(36);
            if (m_gameover_shown) return;   // the player gave up meanwhile: the loss page is open
            if (GameOver* page = GameOver::createOver(m_lose_bubbleNum, 0)) addChild(page, 50, "gameover");
        })));
}

void GameLayer::EndCutscenes_end(Armature* armature, MovementEventType event, const std::string&) {
    // As in StartCutscenes_end, an event outside a cut-scene is ignored. The outcome is read from
    // m_win_end at this moment, not from a copy.
    if (event != MovementEventType::COMPLETE || !m_cutscene_playing) return;
    if (armature && armature->getParent()) armature->removeFromParent();
    m_cutscene_playing = false;
    --m_black_top_count;
    if (m_win_end) {
        runAction(engine::CallFuncN::create([this](Node* n) { delay_show_gamewin(n); }));
        return;
    }
    pat_shake(false);
    AudioManager::GetInstance()->stopSoundByTag(36);
    if (m_gameover_shown) return;
    if (GameOver* page = GameOver::createOver(m_lose_bubbleNum, 0)) addChild(page, 50, "gameover");
}

void GameLayer::Firework(Node*) { AudioManager::GetInstance()->playSoundByTag(SoundTag::Firework); }

void GameLayer::delay_show_gamewin(Node*) {
    // A loss page that is already open wins over a late win page.
    if (!m_gameover_shown) show_gamewin();
}

void GameLayer::show_gamewin() {
    pat_shake(false);
    AudioManager::GetInstance()->stopSoundByTag(36);
    const BubbleNum counts = Algorithm::GetBubbleNum(m_bubbleNum_vt.data(), true);
    if (GameWin* page = GameWin::createWin(m_score, m_star_num, counts)) addChild(page, 120);
    Umeng_Level(m_level, 1);
    const int highest = BubbleDataManager::getInstance()->getLevelLock();
    // Replaying an earlier level makes a second call for the highest one. With level 5 and highest
    // 9 the calls are (5, 1) and (9, 2); with level 9 and highest 9 only (9, 1).
    if (m_level < highest) Umeng_Level(highest, 2);
}

void GameLayer::delay_show_gameover(Node*) {
    // The test is made here, not in show_gameover, so a direct call of that method opens a page
    // each time.
    if (!m_gameover_shown) show_gameover();
}

void GameLayer::show_gameover() {
    // Raised first: a pending revive offer, win page or cut-scene ending checks this flag and then
    // opens no page of its own.
    m_gameover_shown = true;
    pat_shake(false);
    AudioManager::GetInstance()->stopSoundByTag(36);
    m_playing = false;
    const BubbleNum counts = Algorithm::GetBubbleNum(m_bubbleNum_vt.data(), true);
    if (GameOver* page = GameOver::createOver(counts, 1)) addChild(page, 120, "gameover");
    Umeng_Level(m_level, 0);
}

void GameLayer::delay_show_Task(Node*) {
    if (LevelRewardLayer* reward = LevelRewardLayer::CreateReward(0)) addChild(reward, 125);
}

void GameLayer::Check_has_reward() {}

// ---------------------------------------------------------------- the win run

void GameLayer::shoot_all_balls() {
    const int count = static_cast<int>(m_shoot_ball_vt.size());
    // The light's name doubles as the mark that it is already there, since has_shoot_all_balls may
    // start this method again for another round.
    if (count > 0 && !getChildByName("shoot_light")) {
        if (engine::Armature* light = lookArmature("kuangbaomoshi_fasheqi_jieshu", "kuangbaomoshi_fasheqi_jieshu")) {
            light->setScale(1.5f);
            // The height is a fraction of the view: at a visible height of 1280 the light stands
            // at 420.
            light->setPosition(0.5f * m_visibleWidth, 0.328125f * m_visibleHeight);
            addChild(light, 1, "shoot_light");
            light->getAnimation()->playWithIndex(0);
        }
    }
    std::vector<engine::FiniteTimeAction*> steps;
    // The flag goes up when the sequence starts running, not when it is built. With 3 shots the
    // steps fire at 0.2, 0.4 and 0.6 s and the closing step follows directly; with none, the
    // closing step comes right after the flag.
    steps.push_back(engine::CallFunc::create([this] { m_has_shoot_allBall = true; }));
    for (int i = 0; i < count; ++i) {
        steps.push_back(engine::DelayTime::create(0.2f));
        steps.push_back(engine::CallFuncN::create([this](Node* n) { shoot_allBall(n); }));
    }
    steps.push_back(engine::CallFuncN::create([this](Node* n) { has_shoot_all_balls(n); }));
    runAction(engine::Sequence::create(steps));
}

void GameLayer::shoot_allBall(Node*) {
    // The number of steps was fixed when the sequence was built, so the queue may be empty before
    // the last of them.
    if (m_shoot_ball_vt.empty()) return;
    Bubble* front = m_shoot_ball_vt.front();
    gamelayer_shoot();
    front->runAction(engine::CallFuncN::create([this](Node* n) { dropBall_last(n); }));
    // The front bubble was noted before gamelayer_shoot. It is erased only if it is still in
    // front, so a queue that has already moved on doesn't lose a second shot.
    if (!m_shoot_ball_vt.empty() && m_shoot_ball_vt.front() == front) m_shoot_ball_vt.erase(m_shoot_ball_vt.begin());
}

void GameLayer::has_shoot_all_balls(Node*) {
    // Shots still in the queue get a whole new round; the display and the light are settled only
    // when it is empty.
    if (!m_shoot_ball_vt.empty()) {
        shoot_all_balls();
        return;
    }
    if (m_shoot_ui) m_shoot_ui->Change_shoot_num(0);
    if (getChildByName("shoot_light")) removeChildByName("shoot_light", true);
}

// ---------------------------------------------------------------- flashes

void GameLayer::All_white() {
    engine::Sprite* flash = lookSprite("720_1040.png");
    if (!flash) return;
    flash->setScale(2);
    flash->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
    addChild(flash, 10);
    // Gone once faded: an invisible full-screen picture would linger over the board.
    flash->runAction(engine::Sequence::create(engine::FadeOut::create(0.4f), engine::RemoveSelf::create()));
}

void GameLayer::LightIngAll_white(Node*) {
    engine::Sprite* flash = lookSprite("720_1040.png");
    if (!flash) return;
    flash->setScale(2);
    flash->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
    addChild(flash, 10);
    // Unlike the flash above, this one stays at full strength for 0.1 s and then vanishes without
    // fading.
    flash->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::RemoveSelf::create()));
}

// Despite sharing its name with the fading flash, this overload lays a lasting blue backdrop and a
// glow at order 0. Both are named so they can be found and removed later, and the glow, added
// second, draws over the blue.
void GameLayer::All_white(Node*) {
    const Vec2 centre(m_visibleWidth / 2, m_visibleHeight / 2);
    if (engine::Sprite* blue = lookSprite("720_1040.png")) {
        blue->setColor(engine::Color3B(50, 150, 210));
        blue->setScale(2);
        blue->setPosition(centre);
        addChild(blue, 0, "blue_bg");
    }
    if (engine::Armature* glow = lookArmature("kbms_2_1_01", "kbms_2_1_01")) {
        glow->setPosition(centre);
        addChild(glow, 0, "kbms_2_1_01");
        glow->getAnimation()->playWithIndex(0);
    }
}

void GameLayer::Armature_delete_self(Armature* armature, MovementEventType, const std::string&) {
    if (!armature) return;
    // The handler is swapped for the empty one before the removal, so a further event from this
    // armature can't come back here.
    armature->getAnimation()->setMovementEventCallFunc(this, &GameLayer::null_event);
    if (armature->getParent()) armature->removeFromParent();
}

void GameLayer::null_event(Armature*, MovementEventType, const std::string&) {}

void GameLayer::animationEvent_after_shengli(Armature* armature, MovementEventType event, const std::string& name) {
    // Events of other movements are passed over and the handler stays set, so the wait goes on
    // until "shengli" itself ends.
    if (!armature || name != "shengli") return;
    // Either kind of ending will do, as a looping movement reports LOOP_COMPLETE and a single run
    // COMPLETE.
    if (event != MovementEventType::LOOP_COMPLETE && event != MovementEventType::COMPLETE) return;
    armature->getAnimation()->play("chongci");
    armature->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent_after_chongci);
}

void GameLayer::animationEvent_after_shibai(Armature*, MovementEventType, const std::string&) {}
