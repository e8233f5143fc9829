/*
 * Shows short texts in a bar, each scrolled to the left before the next one starts. The queue is
 * worked from its back by a chain of actions: Start_new_notice calls Show_notice, which scrolls
 * the last entry, End_action removes it, and after a pause the chain begins again until the queue
 * is empty. tell puts a bar with a single message on the running scene.
 */
#include "Classes/bubble/map/Notice.h"

#include "Classes/bubble/data/GameLogic.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

Notice* Notice::create() { return initAutoreleased(new Notice); }

Notice::~Notice() { m_queue.clear(); }

Notice* Notice::tell(const std::string& text) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;   // nothing on screen yet to tell it over
    // The name set below is how an earlier bar is found. Removing it with cleanup also stops its
    // actions, whose callbacks hold a plain pointer to it.
    if (Node* old = scene->getChildByName("Notice")) old->removeFromParentAndCleanup(true);
    Notice* notice = create();
    notice->setName("Notice");
    // Replaces the entries queued by init. This is in time because the action that starts the
    // first notice doesn't run until the scene's next step.
    notice->m_queue.assign(1, text);
    // across the window, a third of the way down
    const Size v = Director::getInstance()->getVisibleSize();
    const Vec2 o = Director::getInstance()->getVisibleOrigin();
    notice->setPosition(Vec2(o.x, o.y + v.height * 2 / 3));
    scene->addChild(notice, kTellZOrder);
    return notice;
}

bool Notice::init() {
    Node::init();
    m_bar = editor::LegacyLayoutLoader::load("UI_Layout/notice_1.json");
    if (m_bar) {
        addChild(m_bar);
        m_bar->setVisible(false);
        m_label = dynamic_cast<ui::Text*>(ui::Helper::seekWidgetByName(m_bar, "Label_notice"));
        // The label's place in the layout is kept, as each notice scrolls it away and the next
        // must start from there.
        if (m_label) m_start = m_label->getPosition();
    } else {
        engine::log("Notice: layout UI_Layout/notice_1.json missing");
    }
    for (int i = 0; i < 10; ++i) m_queue.emplace_back("EEEEEEEEEEEEEEEEEEEEEEEEEEE");
    schedule(selector(&Notice::updateNotice), 6.0f);
    runAction(CallFuncN::create([this](Node* n) { Start_new_notice(n); }));
    return true;
}

void Notice::updateNotice(float) {}

void Notice::Send_for_notice() {}

void Notice::Start_new_notice(Node*) {
    if (!m_queue.empty()) Show_notice();
}

void Notice::Show_notice() {
    if (m_queue.empty()) return;
    PlyGame::trackPage("Notice", "Show");
    if (m_bar) m_bar->setVisible(true);
    if (!m_label) {
        // Nothing to scroll: the message is dropped after the usual pause, so the queue still ends.
        runAction(Sequence::create(CallFuncN::create([this](Node* n) { End_action(n); }), DelayTime::create(kPause),
                                   CallFuncN::create([this](Node* n) { Start_new_notice(n); })));
        return;
    }
    m_label->setPosition(m_start);
    m_label->setString(m_queue.back());
    const float w = m_label->getContentSize().width;
    // The duration comes from the text's width, so longer texts take longer: at 120 units per
    // second a text 480 wide scrolls for 4 seconds.
    m_label->runAction(Sequence::create(MoveTo::create(w / m_speed, Vec2(-w, 0)),
                                        CallFuncN::create([this](Node* n) { End_action(n); }), DelayTime::create(kPause),
                                        CallFuncN::create([this](Node* n) { Start_new_notice(n); })));
}

void Notice::End_action(Node*) {
    // Removes the entry Show_notice has just read with back(); both must use the same end of the
    // queue.
    if (!m_queue.empty()) m_queue.pop_back();
    if (m_queue.empty() && m_bar) m_bar->setVisible(false);
}
