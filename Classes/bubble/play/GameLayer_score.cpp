// Points and how they show: the flying labels of popped bubbles, the level score with its pulse,
// the combo across shots with its hints, the combo burst, and the splash and rising labels over
// the pots. Labels and armatures come from the layer's pools; one is free while it has no parent.
#include <cmath>
#include <cstdio>
#include <string>

#include "Classes/bubble/board/Algorithm.h"
#include "Classes/bubble/data/AudioManager.h"
#include "Classes/bubble/play/Bat.h"
#include "Classes/bubble/play/GameLayer.h"
#include "Classes/bubble/play/GamePotAfter_ui.h"
#include "Classes/bubble/play/GameTop_ui.h"
#include "platform/android/log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/ParticleSystem.h"
#include "platform/engine/ui/Widgets.h"

using engine::Vec2;

namespace {

// Adds points through addScore, whether they come from popped bubbles or from the pots, and shows
// them with pooled labels. A pool keeps its own reference to an entry, so taking the entry off its
// parent is enough to make it free for firstFree again. Combos run beside this: comb raises the
// count and queues hint tags, comb_false resets it, and limit_comb shows one hint at a time.
// m_comb_free is the turn that limit_comb takes, and every way out of a hint has to give it back.
template <class T>
T* firstFree(const std::vector<T*>& pool) {
    for (T* entry : pool)
        if (entry && !entry->getParent()) return entry;
    return nullptr;
}

std::string decimal(int n) {
    // The longest 32-bit value, -2147483648, needs 12 characters with its end mark.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- labels of popped bubbles

void GameLayer::show_add_score(bool, Vec2 pos, int score, float delay, bool) {
    // Scores of 56 and more get the larger label.
    const float s = score > 55 ? 0.6f : 0.5f;
    // From the fourth combo on the label is golden; each font has its own pool, because a pooled
    // label keeps the font it was made with.
    const bool golden = m_comb_num > 3;
    const char* font = golden ? "Golden_label.fnt" : "win_label.fnt";
    std::vector<engine::Label*>& pool = golden ? m_YellowClearScore_vt : m_ClearScore_vt;

    engine::Label* label = firstFree(pool);
    if (!label) {
        label = engine::Label::createWithBMFont(font, "");
        if (label) {
            label->setAnchorPoint(Vec2(0.5f, 0));
            label->setScale(0);
            // The pool's own reference: without it the label would be destroyed when it leaves its
            // parent, and the pool would hold a dead pointer.
            label->retain();
            pool.push_back(label);
        } else {
            android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no font %s", font);
        }
    }
    if (label) {
        label->setString(decimal(score));
        label->setScale(s);
        const engine::Size size = label->getContentSize();
        const float half = m_visibleWidth / 22;
        // half is W / 22, half a board cell, as a cell is W / 11 wide.
        label->setPosition(pos.x + half - size.width / 2, pos.y - half + size.height / 2);
        addChild(label, 20);

        // Stays (0, 0) if there is no score label to fly to.
        Vec2 target;
        if (m_top_ui && m_top_ui->AtlasLabel_scroe) {
            target = m_top_ui->AtlasLabel_scroe->getPosition();
            // The label's position is relative to its parent, so one parent's offset is added to
            // get the layer's coordinates.
            if (Node* parent = m_top_ui->AtlasLabel_scroe->getParent()) target += parent->getPosition();
        }
        const float d = label->getPosition().distance(target);
        // The label is hidden during its delay; make_pear shows it, and it hangs for 0.3 seconds
        // before it flies.
        label->setVisible(false);
        label->runAction(engine::Sequence::create(
            engine::DelayTime::create(delay), engine::CallFuncN::create([this](Node* n) { make_pear(n); }),
            engine::DelayTime::create(0.3f), engine::MoveTo::create(d / 1000, target),
            engine::CallFuncN::create([this](Node* n) { delete_self(n); })));
    }
    // The points count at once, without waiting for the label to arrive, and also when no label
    // could be made.
    addScore(score);
}

void GameLayer::addScore(int n) {
    // Zero and negative amounts are ignored, so the score cannot sink here.
    if (n <= 0) return;
    m_score += n;
    if (!m_top_ui) return;
    engine::ui::TextBMFont* label = m_top_ui->AtlasLabel_scroe;
    if (label) {
        label->setString(decimal(m_score));
        // One pulse at a time: points that come in during a pulse change the text but start no
        // second set of scale actions on the label.
        if (!m_is_shake) {
            m_is_shake = true;
            // The label rests at scale 1 across and y upwards, so the pulse must return to y and
            // not to 1.
            const float y = m_top_ui->scoreLabelScale;
            label->runAction(engine::Sequence::create(
                engine::ScaleTo::create(0.1f, 1.2f, 1.2f * y), engine::ScaleTo::create(0.1f, 1, y),
                engine::CallFuncN::create([this](Node* node) { change_m_is_shake(node); })));
        }
    }
    m_top_ui->updataStarBar(this);
}

// ---------------------------------------------------------------- combo

engine::Node* GameLayer::Comb_effect(int count, int total) {
    // The root is returned without a parent, and the caller has to add it. The word group and the
    // sparks remove themselves, while the root gets no such action here.
    engine::Sprite* root = engine::Sprite::create();
    root->setScale(0.5f);
    engine::Sprite* inner = engine::Sprite::create();
    inner->setName("doud_node");
    root->addChild(inner);

    engine::Sprite* word = lookSprite("lj_lianxiao.png");
    // The word stands in the middle and the rest is placed from its edges. With a word 200 wide, a
    // count of 40 sits at -120, a total of 100 (150 when scaled) at 175, and a points picture of
    // 60 at 280.
    const float a = word ? word->getContentSize().width : 0;
    if (word) inner->addChild(word, 0);

    if (engine::Label* countLabel = engine::Label::createWithBMFont("Atlases/lj_comb.fnt", decimal(count))) {
        const float c = countLabel->getContentSize().width;
        countLabel->setName("comb_str");
        countLabel->setPosition(-a / 2 - c / 2, 15);
        inner->addChild(countLabel, 1);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no font Atlases/lj_comb.fnt");
    }
    // Stays 0 without the total's label, so the points picture moves up to the word.
    float t = 0;
    if (engine::Label* totalLabel = engine::Label::createWithBMFont("Atlases/lj_score.fnt", decimal(total))) {
        t = totalLabel->getContentSize().width;
        totalLabel->setScale(1.5f);
        totalLabel->setPosition(a / 2 + 1.5f * t / 2, 10);
        inner->addChild(totalLabel, 1);
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no font Atlases/lj_score.fnt");
    }
    if (engine::Sprite* points = lookSprite("lj_score.png")) {
        const float l = points->getContentSize().width;
        points->setName("lx_score");
        points->setPosition(a / 2 + 1.5f * t + l / 2, 0);
        inner->addChild(points, 1);
    }

    std::vector<engine::FiniteTimeAction*> actions = Algorithm::comb_effect();
    // The removal is appended to the ready-made steps, so it runs after the last of them.
    actions.push_back(engine::RemoveSelf::create());
    inner->runAction(engine::Sequence::create(actions));

    if (engine::ParticleSystem* sparks = engine::ParticleSystem::create("Atlases/UI_jiafen_za_01.plist")) {
        root->addChild(sparks, 0);
        std::vector<engine::FiniteTimeAction*> steps = Algorithm::comb_lizi_effect();
        steps.push_back(engine::DelayTime::create(0.594f));
        steps.push_back(engine::RemoveSelf::create());
        sparks->runAction(engine::Sequence::create(steps));
    } else {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no particles Atlases/UI_jiafen_za_01.plist");
    }
    return root;
}

void GameLayer::comb() {
    // Further calls change nothing until m_comb_added is cleared, so one shot raises the combo at
    // most once.
    if (m_comb_added) return;
    const int n = ++m_comb_num;
    // The first combo gives no hint. Counts 2 to 5 queue hints 1 to 4, the sixth starts the pot
    // shake, and from the seventh on hint 4 repeats.
    if (n >= 2 && n <= 5)
        m_comb_tag_vt.push_back(n - 1);
    else if (n == 6)
        pat_shake(true);   // it queues hint 0 itself
    else if (n >= 7)
        m_comb_tag_vt.push_back(4);
    m_comb_added = true;
}

void GameLayer::comb_false() {
    // After a wrong hit on the boss, the figure on each shield plays its taunt; shields without
    // that figure are skipped.
    if (m_boss_wrong_hit) {
        AudioManager::GetInstance()->playSoundByTag(SoundTag::GuardsTaunt);
        for (engine::Sprite* shield : m_boss_shield_vt) {
            if (!shield) continue;
            auto* imp = dynamic_cast<engine::Armature*>(shield->getChildByName("huaijingling"));
            if (!imp) continue;
            imp->getAnimation()->play("caofeng");
            imp->getAnimation()->setMovementEventCallFunc(this, &GameLayer::caofeng_to_daiji);
        }
    }
    // The count decides whether the pots must calm down, so it is tested before it is reset.
    if (m_comb_num >= 5) pat_shake(false);
    if (m_batControl) m_batControl->comb_false();
    m_comb_num = 0;
}

void GameLayer::show_comb_by_tag(int tag) {
    const float W = m_visibleWidth, H = m_visibleHeight;
    if (tag == 0) {
        engine::Armature* hint = lookArmature("shuangbeifenshu_tishiyu", "shuangbeifenshu_tishiyu");
        if (!hint) {
            m_comb_free = true;   // nothing on screen, the next hint may come
            return;
        }
        hint->setPosition(W / 2, H / 2);
        hint->setScale(1);
        addChild(hint, 24);
        hint->getAnimation()->playWithIndex(0);
        // Hot_animationEvent removes the hint and gives the turn back.
        hint->getAnimation()->setMovementEventCallFunc(this, &GameLayer::Hot_animationEvent);
        return;
    }

    // Place 0 is a filler, so that the tag can be used as the index directly.
    static const int kSound[5] = {0, SoundTag::ComboHint1, SoundTag::ComboHint2, SoundTag::ComboHint3, SoundTag::ComboHint4};
    if (tag >= 1 && tag <= 4) AudioManager::GetInstance()->playSoundByTag(kSound[tag]);
    char file[64];
    std::snprintf(file, sizeof file, "QOZ/tishiyu/tishiyu%d.png", tag);
    engine::Sprite* hint = engine::Sprite::create(file);
    if (!hint) {
        android::logPrint(android::LOG_WARN, engine::kLogTag, "GameLayer: no picture %s", file);
        // Without a picture no action will ever end, so the turn is given back here or the queue
        // would stand still.
        m_comb_free = true;
        return;
    }
    hint->setPosition(W / 2, H * 0.6f);
    hint->setScale(0);
    addChild(hint, 23);
    // The hint keeps the turn for 1.2 seconds: 0.1 to grow, 0.1 to settle and 1 to stand.
    hint->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.1f, 1.05f), engine::ScaleTo::create(0.1f, 1), engine::DelayTime::create(1),
        engine::CallFuncN::create([this](Node* n) {
            n->removeFromParentAndCleanup(true);
            m_comb_free = true;
        })));
}

void GameLayer::limit_comb() {
    // Hints still waiting when the level is won are dropped.
    if (m_is_win) {
        m_comb_tag_vt.clear();
        return;
    }
    if (m_comb_tag_vt.empty() || !m_comb_free) return;
    // The turn is taken before the hint is shown, because show_comb_by_tag may give it back at
    // once when a picture is missing. Taken afterwards, it would stay taken and block all later
    // hints.
    m_comb_free = false;
    const int tag = m_comb_tag_vt.front();
    m_comb_tag_vt.erase(m_comb_tag_vt.begin());
    show_comb_by_tag(tag);
}

void GameLayer::show_comb_end(Node*) { m_comb_free = true; }

void GameLayer::Hot_animationEvent(Armature* armature, MovementEventType, const std::string&) {
    m_comb_free = true;
    if (armature) armature->removeFromParentAndCleanup(true);
}

// ---------------------------------------------------------------- pots

void GameLayer::show_waterFlower(Vec2, int pot) {
    if (!m_potAfter_ui || pot < 0 || static_cast<std::size_t>(pot) >= m_potAfter_ui->m_layoutAnchor_vt.size()) return;
    Node* anchor = m_potAfter_ui->m_layoutAnchor_vt[static_cast<std::size_t>(pot)];

    // The name serves as a lock: while a pot still shows its splash, another bubble falling in
    // adds no second one.
    if (!anchor->getChildByName("xiaochushuihua")) {
        engine::Animation* splash = engine::AnimationCache::getInstance()->getAnimation("UI_KBMS");
        if (splash && !splash->getFrames().empty()) {
            engine::Sprite* s = engine::Sprite::createWithSpriteFrame(splash->getFrames().at(0));
            if (s) {
                s->setName("xiaochushuihua");
                s->setPositionY(10);
                anchor->addChild(s);
                s->runAction(engine::Animate::create(splash));
                s->runAction(engine::Sequence::create(engine::DelayTime::create(0.6f), engine::RemoveSelf::create()));
            }
        }
    }

    if (!anchor->getChildByName("guangxiantexiao")) {
        engine::Armature* light = firstFree(m_water_bw_vt);
        if (!light) {
            light = lookArmature("guangxiantexiao", "guangxiantexiao");
            if (light) {
                // Held by the pool, so the light outlives its removal when the animation ends.
                light->retain();
                m_water_bw_vt.push_back(light);
            }
        }
        if (light) {
            // The check above looks for this name, so it must be set before the light joins the
            // anchor.
            light->setName("guangxiantexiao");
            anchor->addChild(light);
            light->getAnimation()->setMovementEventCallFunc(
                [](Armature* a, MovementEventType, const std::string&) {
                    if (a) a->removeFromParentAndCleanup(true);   // it stays in the pool
                });
            // The pot number also picks the animation.
            light->getAnimation()->playWithIndex(pot);
        }
    }

    if (m_water_tick >= 21) {
        static const int kSound[5] = {SoundTag::OuterPot, SoundTag::NearPot, SoundTag::MiddlePot, SoundTag::NearPot, SoundTag::OuterPot};
        AudioManager::GetInstance()->playSoundByTag(kSound[pot]);
    }
}

void GameLayer::show_water_score_Node(Node* anchor, int score) {
    // The points are added before the anchor is looked at, so they count even when there is no
    // place for a label.
    addScore(score);
    if (!anchor) return;
    // A label still rising over this pot takes the new points in. Its tag holds the sum: 100
    // followed by 200 shows 300, and the rise goes on undisturbed.
    if (auto* rising = dynamic_cast<engine::Label*>(anchor->getChildByName("Bat_score"))) {
        rising->setTag(rising->getTag() + score);
        rising->setString(decimal(rising->getTag()));
        return;
    }
    engine::Label* label = firstFree(m_dropScore_vt);
    if (!label) {
        // Every label is still rising somewhere: the pool grows instead of taking one away.
        init_pool_0();
        label = firstFree(m_dropScore_vt);
        if (!label) return;
    }
    label->setString(decimal(score));
    // The number is kept in the tag, so that later points can be added without reading the text
    // back.
    label->setTag(score);
    label->setName("Bat_score");
    const engine::Size size = anchor->getContentSize();
    label->setPosition(size.width / 2, size.height / 2 + 50);
    anchor->addChild(label, 20);
    // The action ends in Score_self, which takes the label off the anchor and so returns it to the
    // pool.
    label->runAction(Add_moveAction(1, 0.01f));
}

void GameLayer::show_water_score(int pot, int score) {
    if (!m_potAfter_ui || pot < 0 || static_cast<std::size_t>(pot) >= m_potAfter_ui->m_layerAnchor_vt.size()) return;
    show_water_score_Node(m_potAfter_ui->m_layerAnchor_vt[static_cast<std::size_t>(pot)], score);
}

engine::ActionInterval* GameLayer::Add_moveAction(float scale, float delay) {
    std::vector<engine::FiniteTimeAction*> steps = Algorithm::Add_moveAction(scale, delay);
    // The callback must come last: it removes the label, and with it the action would end.
    steps.push_back(engine::CallFuncN::create([this](Node* n) { Score_self(n); }));
    return engine::Sequence::create(steps);
}

void GameLayer::Score_self(Node* n) {
    if (!n) return;
    // The parent and the position are needed for the cloud, so the label is removed after it has
    // been placed.
    if (Node* parent = n->getParent()) {
        if (engine::ParticleSystem* cloud = engine::ParticleSystem::create("yun.plist")) {
            cloud->setPosition(n->getPosition());
            parent->addChild(cloud, 0);
            cloud->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                                      engine::CallFuncN::create([this](Node* c) { delete_self(c); })));
        }
    }
    n->removeFromParentAndCleanup(true);
}

// Ends the hidden wait of a label from show_add_score.
void GameLayer::make_pear(Node* n) {
    if (n) n->setVisible(true);
}

void GameLayer::make_dispear(Node* n) {
    if (n) n->setVisible(false);
}
