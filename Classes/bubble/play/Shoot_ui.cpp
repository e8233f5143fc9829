/*
 * Loads the launcher layout, keeps pointers to its widgets and updates the shot counter and the
 * swap hint on request. The widgets belong to the loaded tree, and one that is absent stays null,
 * which the methods test before use. Change_shoot_num writes the number and then decides whether
 * the counter needs its other font; switchCounterFont makes that change by replacing the label, so
 * AtlasLabel_ball_number can point to a new object after any call.
 */
#include "Classes/bubble/play/Shoot_ui.h"

#include <string>

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Log.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"

using namespace engine;

namespace {

const char* kLayout = "UI_Layout/Fernwisp_shootui_1.json";
const char* kRedFont = "UI_Layout/Res_Shared/shootRed.fnt";
const char* kBlueFont = "UI_Layout/Res_Shared/Bule_ballNum.fnt";

// Gives null both for a missing name and for a widget of another type; the two cases log the same
// message.
template <class T>
T* widget(Node* root, const char* name) {
    T* w = dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name));
    if (!w) log("Shoot_ui: no widget %s in %s", name, kLayout);
    return w;
}

}  // namespace

Shoot_ui* Shoot_ui::create() { return initAutoreleased(new Shoot_ui()); }

bool Shoot_ui::init() {
    if (!Layer::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    m_root = editor::LegacyLayoutLoader::load(kLayout);
    if (!m_root) {
        log("Shoot_ui: cannot load %s", kLayout);
        return false;
    }
    // The launcher point, the same as the play layer's launcher.
    m_root->setPosition(Vec2(visible.width * 0.5f, visible.height * 0.328125f));
    Image_ball_0 = widget<ui::ImageView>(m_root, "Image_ball_0");
    Image_ball_1 = widget<ui::ImageView>(m_root, "Image_ball_1");
    Image_ball_2 = widget<ui::ImageView>(m_root, "Image_ball_2");
    Image_ball_3 = widget<ui::ImageView>(m_root, "Image_ball_3");
    Image_change = widget<ui::ImageView>(m_root, "Image_change");
    AtlasLabel_ball_number = widget<ui::TextBMFont>(m_root, "AtlasLabel_ball_number");
    Image_shoot = widget<ui::ImageView>(m_root, "Image_shoot");
    // The launcher slot Image_ball_0 is left out of this list and keeps the visibility the layout
    // gave it.
    for (Node* n : std::initializer_list<Node*>{Image_ball_1, Image_ball_2, Image_ball_3, Image_change})
        if (n) n->setVisible(false);
    addChild(m_root);
    return true;
}

// Builds a second label with the other font, gives it the old one's text, name, z order and
// position, and only then removes the old one. Any early return leaves the old label and
// redCounter untouched, so the next Change_shoot_num tries again.
void Shoot_ui::switchCounterFont(bool red) {
    ui::TextBMFont* old = AtlasLabel_ball_number;
    Node* parent = old ? old->getParent() : nullptr;
    if (!parent) return;
    const char* font = red ? kRedFont : kBlueFont;
    if (!FileUtils::getInstance()->isFileExist(font)) {
        log("Shoot_ui: no font %s, the counter keeps its look", font);
        return;
    }
    ui::TextBMFont* label = ui::TextBMFont::create(old->getString(), font);
    if (!label) return;
    label->setName(old->getName());
    parent->addChild(label, old->getLocalZOrder());
    label->setPosition(old->getPosition());
    old->removeFromParentAndCleanup(true);
    AtlasLabel_ball_number = label;
    redCounter = red;
    if (red) {
        // One pulse takes 0.2 + 0.4 + 0.1 = 0.7 seconds and repeats until the label is replaced.
        label->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.4f, 1.6f),
                                                                ScaleTo::create(0.1f, 0.9f))));
    } else {
        label->stopAllActions();
        label->setScale(1);
    }
}

void Shoot_ui::Change_shoot_num(int shots) {
    // The text is set first because switchCounterFont copies it from the current label.
    if (AtlasLabel_ball_number) AtlasLabel_ball_number->setString(std::to_string(shots));
    // Going from 6 shots to 5 turns the counter red once; at 4 redCounter is already set and
    // nothing is rebuilt. Gaining shots back to 6 restores the blue font, and so does a reached
    // target, at the next call after setTargetDone.
    if (shots <= 5 && !redCounter && !m_targetDone)
        switchCounterFont(true);
    else if (redCounter && (shots > 5 || m_targetDone))
        switchCounterFont(false);
}

void Shoot_ui::change_ball_action() {
    if (!Image_change) return;
    Image_change->setVisible(true);
    // The zero-length fade-in restores the opacity that the previous run faded away. The hint then
    // makes one full turn in 2 seconds and fades out during the second of them.
    Image_change->runAction(Sequence::create(
        FadeIn::create(0),
        Spawn::create(RotateBy::create(2.0f, -360), Sequence::create(DelayTime::create(1.0f), FadeOut::create(1.0f)))));
}
