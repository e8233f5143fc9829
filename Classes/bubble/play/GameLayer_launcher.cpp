// The launcher: shots flown into the queue, the launcher coming ready with its halo, and the
// hand-over to play once the pre-level props are done.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/board/Bubble.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/Shoot_ui.h"
#include "Classes/bubble/play/lineNode.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using engine::Vec2;

namespace {

// Only the direct parent's position is added; scale, rotation and higher ancestors are left out,
// so the result fits nodes whose parent hangs in an unshifted, unscaled container.
Vec2 worldPoint(const engine::Node* n) {
    if (!n) return Vec2();
    Vec2 p = n->getPosition();
    if (const engine::Node* parent = n->getParent()) p += parent->getPosition();
    return p;
}


}  // namespace

// ---------------------------------------------------------------- adding shots

void GameLayer::add_ball(int n, Vec2 from) {
    // Zero and negative counts stop here because n is cast to unsigned for the Repeat below, where
    // -1 would become a huge number of flights.
    if (n <= 0) return;
    AudioManager::GetInstance()->playSoundByTag(SoundTag::ShotsAdded);
    // An exact (0, 0) stands for "no starting place given" and becomes the middle of the visible
    // area, so a caller cannot ask for a flight from the origin itself.
    m_addBall_from = (from.x == 0 && from.y == 0) ? Vec2(m_visibleWidth / 2, m_visibleHeight / 2) : from;
    m_addBall_left = n - 1;
    m_adding_ball = true;
    // The delay comes before the call, so for n = 3 the pictures leave 0.1, 0.2 and 0.3 seconds
    // after this line.
    runAction(engine::Repeat::create(
        engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFuncN::create([this](Node* node) { add_ball(node); })),
        static_cast<unsigned int>(n)));
}

// This flies only a picture to the shot counter. The real shot joins the queue when the flight
// ends, through updataBall.
void GameLayer::add_ball(Node*) {
    Node* flying = lookSprite("addBall_Bubble.png");
    if (!flying) flying = engine::Sprite::create();   // the shot is still counted
    flying->setPosition(m_addBall_from);
    addChild(flying, 3);

    Node* counter = m_shoot_ui ? static_cast<Node*>(m_shoot_ui->AtlasLabel_ball_number) : nullptr;
    const Vec2 end = worldPoint(counter);
    const float parentY = counter && counter->getParent() ? counter->getParent()->getPositionY() : 0;
    // The random part shifts the control point sideways by less than 200 points, so pictures
    // launched one after another take different curves.
    const Vec2 control(m_visibleWidth / 4 + static_cast<float>(platform::random::next() % 200), parentY - m_visibleWidth / 4);
    // updataBall has to run before add_ball_end: it still reads m_recolor_added, which the end
    // step may clear. RemoveSelf is last because the picture itself carries this sequence.
    flying->runAction(engine::Sequence::create(Algorithm::GetBezier(1.0f, end, control, control),
                                               engine::CallFuncN::create([this](Node* n) { updataBall(n); }),
                                               engine::CallFuncN::create([this](Node* n) { add_ball_end(n); }),
                                               engine::RemoveSelf::create()));
}

void GameLayer::add_ball_end(Node*) {
    --m_addBall_left;
    if (m_addBall_left != 0) return;
    m_adding_ball = false;
    if (m_recolor_added) {
        // The end of a revive: play resumes.
        m_recolor_added = false;
        m_can_change_ball = true;
        m_touch_enable = true;
        m_playing = true;
    }
}

void GameLayer::show_add_ball_light() {
    if (!m_shoot_ui || !m_shoot_ui->AtlasLabel_ball_number) return;
    Node* counter = m_shoot_ui->AtlasLabel_ball_number;
    engine::Armature* flash =
        lookArmature("BuChongQiu_HuiDaoFaSheJieMian_Effect", "BuChongQiu_HuiDaoFaSheJieMian_Effect");
    if (!flash) return;
    const float s = counter->getScale();
    // The flash is a child of the counter and inherits its scale, which the inverse cancels: a
    // counter at 0.5 gives a flash at 2, shown at 1. A scale of zero would divide by zero, hence
    // the fallback.
    flash->setScale(s != 0 ? 1 / s : 1);
    const engine::Size size = counter->getContentSize();
    flash->setPosition(size.width / 2, size.height / 2);
    counter->addChild(flash);
    flash->getAnimation()->playWithIndex(0);
    flash->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

// ---------------------------------------------------------------- launcher ready

void GameLayer::Cohesion_ball() {
    AudioManager::GetInstance()->playSoundByTag(SoundTag::LauncherReady);
    Start_Cohesion_ball(nullptr);
    // The end step hangs on a fixed 1.3 second timer and not on the animation, so the launcher
    // still becomes ready when the armature cannot be found.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.3f),
                                       engine::CallFuncN::create([this](Node* n) { End_Cohesion_ball(n); })));
}

void GameLayer::Start_Cohesion_ball(Node*) {
    engine::Armature* ready = lookArmature("qigeqiu", "qigeqiu");
    if (!ready) return;
    ready->setScale(1.5f);
    ready->setPosition(0.5f * m_visibleWidth, 0.328125f * m_visibleHeight);
    addChild(ready, 5);
    ready->getAnimation()->playWithIndex(0);
    ready->getAnimation()->setMovementEventCallFunc(this, &GameLayer::animationEvent);
}

void GameLayer::End_Cohesion_ball(Node*) {
    if (Node* slot = slotNode(0)) slot->removeAllChildrenWithCleanup(true);
    runAction(engine::CallFuncN::create([this](Node* n) { change_halo(n); }));

    for (std::size_t i = 0; i < m_shoot_ball_vt.size() && i < 2; ++i) m_shoot_ball_vt[i]->setVisible(true);
    if (m_shoot_ball_vt.size() > 2) {
        Bubble* third = m_shoot_ball_vt[2];
        if (m_potion_seeThree) {
            third->setVisible(true);
        } else {
            third->setScale(0);
            third->setVisible(false);
        }
    }

    // The order decides when both potions are active: m_potion_seeThree wins and the aim branch is
    // skipped. Only without either potion does this method itself lead to End_all_other_item.
    if (m_potion_seeThree) {
        Start_Oracle();
    } else if (m_potion_3) {
        if (!m_shoot_ball_vt.empty()) m_aim_kind = m_shoot_ball_vt.front()->type();
        Start_aim();
    } else {
        runAction(engine::CallFuncN::create([this](Node* n) { End_all_other_item(n); }));
    }
}

void GameLayer::change_halo(Node*) {
    const Vec2 launcher = slotPoint(0);
    Bubble* shot = nullptr;
    // The loaded shot is found by its place, not by its index. The comparison is exact, so a shot
    // still on its way to the launcher is not matched and the halo stays as it is.
    for (Bubble* b : m_shoot_ball_vt) {
        if (b->getPosition() == launcher) {
            shot = b;
            break;
        }
    }
    if (!shot || shot->type() == m_shoot_item_index) return;
    const int kind = shot->type();

    Node* slot = slotNode(0);
    if (slot) slot->removeAllChildrenWithCleanup(true);
    std::string picture;
    for (const char* name : {"fasheqi_lizi", "fasheqi_lizi1"}) {
        auto* particles = m_shoot_lizi ? dynamic_cast<engine::ParticleSystem*>(m_shoot_lizi->getChildByName(name)) : nullptr;
        picture = Algorithm::fasheqi_lizi_color(particles, kind);
    }

    if (slot) {
        if (engine::Sprite* halo = lookSprite(picture)) {
            const float width = halo->getContentSize().width;
            // The halo is fitted to one eleventh of the visible width. With a width of 1100 that
            // is 100 points, so an 80 point picture gets 1.25, and 1.375 for lava or magic.
            float s = width > 0 ? (m_visibleWidth / 11) / width : 1;
            if (kind == BubbleKind::Lava || kind == BubbleKind::Magic) s *= 1.1f;
            halo->setName("halo");
            const engine::Size size = slot->getContentSize();
            halo->setPosition(size.width / 2, size.height / 2);
            if (kind == BubbleKind::Rainbow) {
                halo->setScale(0);
                slot->addChild(halo, 10);
                halo->runAction(Algorithm::Rainbow_bg_effect(s));
            } else {
                halo->setScale(s);
                slot->addChild(halo, 0);
                halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(6, 360)));
            }
        }
    }
    // Remembers the kind the halo was built for, so that another call with the same kind returns
    // early and does not restart the rotation.
    m_shoot_item_index = kind;
}

// ---------------------------------------------------------------- hand-over to play

void GameLayer::End_all_other_item(Node*) {
    for (Bubble* eye : m_threeEye_vt)
        eye->setCanSee(Algorithm::Check_is_can_see_bubble(eye->get_m_pos(), m_bottom_row));
    StartGame();
    // The touch flag is set after StartGame in both branches, so the value chosen here stands
    // whatever StartGame did with it.
    if (m_prop_butterfly) {
        m_touch_enable = false;
        AudioManager::GetInstance()->playSoundByTag(SoundTag::ElfArrives);
        runAction(engine::CallFuncN::create([this](Node* n) { Start_ButterflyElf(n); }));
    } else {
        m_touch_enable = true;
    }
}
