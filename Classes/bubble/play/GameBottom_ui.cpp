/*
 * Builds the strip of three props at the bottom of the play screen and keeps its look in step with
 * the player's stock, unlocks and gold. init loads the layout, finds its widgets by name and hides
 * what depends on the player's data; update_item_number then decides what is seen. The remaining
 * methods pulse the prop buttons or briefly show a gold price. Rainbow, fire and magic have
 * indexes 0, 1 and 2 in the arrays, and a widget the layout lacks is logged and passed over.
 */
#include "Classes/bubble/play/GameBottom_ui.h"

#include <string>

#include "Classes/bubble/data/BubbleDataManager.h"
#include "Classes/bubble/data/GameLogic.h"
#include "Classes/bubble/data/LevelData.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/editor/NodeLoader.h"
#include "platform/engine/ui/Layout.h"
#include "platform/engine/ui/Widgets.h"
#include "platform/random.h"

using namespace engine;

namespace {

const char* kLayout = "Atlases/Fernwisp_gamelayer_item.ExportJson";
const char* kLockProp = "QOZ/image/start_lock_prop.png";

// Gives null both when the name is missing and when the widget is of another type, so each result
// has to be tested before use.
template <class T>
T* widget(Node* root, const char* name) {
    T* w = dynamic_cast<T*>(ui::Helper::seekWidgetByName(root, name));
    if (!w) log("GameBottom_ui: no widget %s in %s", name, kLayout);
    return w;
}

// Accepts null, so callers can pass widgets the layout did not have.
void show(Node* n, bool on) {
    if (n) n->setVisible(on);
}

void touchable(ui::Widget* w, bool on) {
    if (w) w->setTouchEnabled(on);
}

// Over 0.2 s to (1.2 × s, 1.2) and back to (s, 1).
ActionInterval* pulse(float s) {
    // Only x carries s, because the strip's root already scales y. With s = 1.2, x goes to 1.44
    // and back to 1.2 while y goes to 1.2 and back to 1; one pulse takes 0.4 s.
    return Sequence::create(ScaleTo::create(0.2f, 1.2f * s, 1.2f), ScaleTo::create(0.2f, s, 1.0f));
}

}  // namespace

GameBottom_ui* GameBottom_ui::create() { return initAutoreleased(new GameBottom_ui()); }

// Fails only when the layer or the layout cannot be set up; a missing widget does not stop it.
bool GameBottom_ui::init() {
    if (!Layer::init()) return false;
    // Gold prices by prop index: rainbow, fire, magic.
    itemPrices = {3000, 5000, 5000};
    const Size visible = Director::getInstance()->getVisibleSize();
    m_visibleWidth = visible.width;
    m_visibleHeight = visible.height;

    m_root = editor::LegacyLayoutLoader::load(kLayout);
    if (!m_root) {
        log("GameBottom_ui: cannot load %s", kLayout);
        return false;
    }
    // The strip's background swallows touches so that they never reach the aiming.
    ui::ImageView* background = widget<ui::ImageView>(m_root, "Image_dowm_blue_bg");
    touchable(background, true);
    m_root->setTouchEnabled(false);
    const float bgHeight = background ? background->getContentSize().height : 0;
    if (bgHeight > 0) {
        // Makes the background 9.375 % of the screen height: on a height of 1920 that is 180, so a
        // background 150 high gives a scale of 1.2.
        uiScale = m_visibleHeight * 0.09375f / bgHeight;
    } else {
        log("GameBottom_ui: Image_dowm_blue_bg has no height, the strip keeps scale 1");
    }
    // Only the height is scaled here, which leaves the background's width alone. The buttons,
    // badges and locks get the same factor in x further down, so that they keep their proportions.
    m_root->setScaleY(uiScale);
    m_root->setPosition(Vec2(m_visibleWidth * 0.5f, 0));
    addChild(m_root, 5);

    Image_lock_0_day = widget<ui::ImageView>(m_root, "Image_lock_0_day");
    Image_lock_1_day = widget<ui::ImageView>(m_root, "Image_lock_1_day");
    Image_lock_3_day = widget<ui::ImageView>(m_root, "Image_lock_3_day");
    const char* captions[3] = {"2", "5", "8"};
    // The widget names end in 0, 1 and 3, but the positions in this array are the prop indexes 0
    // to 2.
    ui::ImageView* captionViews[3] = {Image_lock_0_day, Image_lock_1_day, Image_lock_3_day};
    for (int i = 0; i < 3; ++i) {
        ui::ImageView* caption = captionViews[i];
        if (!caption) continue;
        caption->setOpacity(0);
        if (Sprite* prop = Sprite::create(kLockProp)) {
            caption->addChild(prop);
            prop->setPosition(Vec2(80, 20));
        } else {
            log("GameBottom_ui: no picture %s", kLockProp);
        }
        Label* text = Label::createWithSystemFont(captions[i], "Arial", 30);
        caption->addChild(text);
        text->setPosition(Vec2(70, 20));
    }

    Button_rainbow = widget<ui::Button>(m_root, "Button_rainbow");
    Button_fire = widget<ui::Button>(m_root, "Button_fire");
    Button_magic = widget<ui::Button>(m_root, "Button_magic");
    Button_Buy_rianbow = widget<ui::Button>(m_root, "Button_Buy_rianbow");
    Button_Buy_fire = widget<ui::Button>(m_root, "Button_Buy_fire");
    Button_Buy_magic = widget<ui::Button>(m_root, "Button_Buy_magic");
    for (Node* b : std::initializer_list<Node*>{Button_rainbow, Button_fire, Button_magic, Button_Buy_rianbow,
                                                Button_Buy_fire, Button_Buy_magic})
        if (b) b->stopAllActions();
    // The order matters: update_item_number, rand_item_dou and Item_scale all reach the buttons by
    // prop index.
    m_item_vt = {Button_rainbow, Button_fire, Button_magic};
    m_badge_vt = {Button_Buy_rianbow, Button_Buy_fire, Button_Buy_magic};

    Image_number_rainbow = widget<ui::ImageView>(m_root, "Image_number_rainbow");
    Image_number_fire = widget<ui::ImageView>(m_root, "Image_number_fire");
    Image_number_magic = widget<ui::ImageView>(m_root, "Image_number_magic");
    // The counts are written in a system font in place of the layout's own counters.
    auto countLabel = [this](const char* name) -> Label* {
        ui::Widget* old = widget<ui::Widget>(m_root, name);
        // Without the old counter there is no parent or position to take over, so the label stays
        // null and update_item_number skips it.
        if (!old || !old->getParent()) return nullptr;
        old->setVisible(false);
        Label* label = Label::createWithSystemFont("0", "Arial", 30);
        // Same parent, order and position as the hidden counter, so the label moves and scales
        // with its surroundings.
        old->getParent()->addChild(label, old->getLocalZOrder());
        label->setPosition(old->getPosition());
        return label;
    };
    rainbowNumber = countLabel("AtlasLabel_number_rainbow");
    fireNumber = countLabel("AtlasLabel_number_fire");
    magicNumber = countLabel("AtlasLabel_number_magic");

    Image_lock_0 = widget<ui::ImageView>(m_root, "Image_lock_0");
    Image_lock_1 = widget<ui::ImageView>(m_root, "Image_lock_1");
    Image_lock_2 = widget<ui::ImageView>(m_root, "Image_lock_2");
    Image_rainbow_gold_num = widget<ui::ImageView>(m_root, "Image_rainbow_gold_num");
    Image_fire_gold_num = widget<ui::ImageView>(m_root, "Image_fire_gold_num");
    Image_magic_gold_num = widget<ui::ImageView>(m_root, "Image_magic_gold_num");

    // These stay hidden until update_item_number or show_gold brings them up. The prop buttons are
    // not in the list and keep the layout's visibility until the first update.
    for (Node* n : std::initializer_list<Node*>{Button_Buy_rianbow, Button_Buy_fire, Button_Buy_magic,
                                                Image_rainbow_gold_num, Image_fire_gold_num, Image_magic_gold_num,
                                                Image_lock_0, Image_lock_1, Image_lock_2, Image_lock_0_day,
                                                Image_lock_1_day, Image_lock_3_day})
        show(n, false);
    // The gold price pictures are left out because show_gold sets their scale each time.
    for (Node* n : std::initializer_list<Node*>{Button_Buy_rianbow, Button_Buy_fire, Button_Buy_magic,
                                                Image_number_rainbow, Image_number_fire, Image_number_magic,
                                                Button_rainbow, Button_fire, Button_magic, Image_lock_0, Image_lock_1,
                                                Image_lock_2, Image_lock_0_day, Image_lock_1_day, Image_lock_3_day})
        if (n) n->setScaleX(uiScale);
    if (Button_rainbow) Button_rainbow->setTag(0);
    if (Button_fire) Button_fire->setTag(1);
    if (Button_magic) Button_magic->setTag(2);
    return true;
}

// Works in three passes whose order matters: stock first, then locks, which hide the counts of
// locked props again, and last gold, which takes back badges the second pass has shown.
void GameBottom_ui::update_item_number() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int stock[3] = {data->getRainBowBallNum(), data->getFireBallNum(), data->getMagicBallNum()};
    Label* counts[3] = {rainbowNumber, fireNumber, magicNumber};
    ui::ImageView* pictures[3] = {Image_number_rainbow, Image_number_fire, Image_number_magic};
    ui::ImageView* locks[3] = {Image_lock_0, Image_lock_1, Image_lock_2};
    ui::ImageView* captions[3] = {Image_lock_0_day, Image_lock_1_day, Image_lock_3_day};

    for (int i = 0; i < 3; ++i) {
        const bool has = stock[i] >= 1;
        // With no stock the text is left as it was, since the label is hidden right after.
        if (has && counts[i]) counts[i]->setString(std::to_string(stock[i]));
        show(counts[i], has);
        show(pictures[i], has);
    }

    const bool unlocked[3] = {data->isWinLockRain(), data->isWinLockFire(), data->isWinLockMagic()};
    // While there is no game logic object, video counts as not ready.
    const bool videoReady = GameLogic::_one && GameLogic::_one->isAdReady("dj_mfzs", "video");
    for (int i = 2; i >= 0; --i) {
        if (unlocked[i]) {
            if (videoReady) show(m_badge_vt[i], true);
            show(m_item_vt[i], true);
            touchable(m_item_vt[i], true);
            show(locks[i], false);
            show(captions[i], false);
        } else {
            show(m_badge_vt[i], false);
            show(counts[i], false);
            show(pictures[i], false);
            show(m_item_vt[i], false);
            touchable(pictures[i], false);
            touchable(m_item_vt[i], false);
            show(locks[i], true);
            show(captions[i], true);
        }
    }

    const int gold = data->getGold();
    // The badge is for a player who has neither the prop nor the gold for it. With 4000 gold and
    // no stock, rainbow at 3000 loses its badge, while fire at 5000 keeps it if shown.
    for (int i = 0; i < 3; ++i)
        if (stock[i] >= 1 || gold >= itemPrices[i]) show(m_badge_vt[i], false);
}

// Draws the eye to one random prop with three pulses, 1.2 s in all; with nothing unlocked there is
// no draw.
void GameBottom_ui::rand_item_dou() {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int n = (data->isWinLockRain() ? 1 : 0) + (data->isWinLockFire() ? 1 : 0) + (data->isWinLockMagic() ? 1 : 0);
    if (n == 0) return;
    // The draw is an index into the first n buttons, so it counts on props being unlocked in the
    // order rainbow, fire, magic.
    const int r = platform::random::next() % n;
    ui::Button* button = m_item_vt[r];
    if (button) button->runAction(Repeat::create(pulse(uiScale), 3));
}

// Stopping in mid-pulse leaves the button at an odd size, so it eases back to its rest scale,
// uiScale in x and 1 in y.
void GameBottom_ui::Stop_item_action(Node* button) {
    if (!button) return;
    button->stopAllActions();
    button->runAction(ScaleTo::create(0.1f, uiScale, 1.0f));
}

void GameBottom_ui::Item_scale(Node* button) {
    if (!button) return;
    // Ends a pulse already running, so that two of them do not work on the same scale.
    button->stopAllActions();
    button->runAction(RepeatForever::create(pulse(uiScale)));
}

// The price appears only when a use would have to be paid in gold and the gold is enough: no stock
// left and a balance of at least the price. Other kinds are ignored.
void GameBottom_ui::show_gold(int kind) {
    BubbleDataManager* data = BubbleDataManager::getInstance();
    const int gold = data->getGold();
    ui::ImageView* hint = nullptr;
    bool shown = false;
    switch (kind) {
        case BubbleKind::Rainbow: hint = Image_rainbow_gold_num; shown = gold >= itemPrices[0] && data->getRainBowBallNum() <= 0; break;
        case BubbleKind::Fireball: hint = Image_fire_gold_num; shown = gold >= itemPrices[1] && data->getFireBallNum() <= 0; break;
        case BubbleKind::Magic: hint = Image_magic_gold_num; shown = gold >= itemPrices[2] && data->getMagicBallNum() <= 0; break;
        default: return;
    }
    if (!shown || !hint) return;
    hint->setVisible(true);
    // Needed on every call, because the action below ends by shrinking the picture to nothing.
    hint->setScale(uiScale, 1.0f);
    // After one second the picture vanishes through a zero scale; its visible flag stays on.
    hint->runAction(Sequence::create(DelayTime::create(1.0f), ScaleTo::create(0, 0)));
}

void GameBottom_ui::Item_scale(int kind) {
    show_gold(kind);
    // The subtraction turns the kind into a button index, which relies on the three kinds being
    // consecutive in this order; the range test keeps other kinds out of the array.
    if (kind >= BubbleKind::Rainbow && kind <= BubbleKind::Magic) Item_scale(m_item_vt[kind - BubbleKind::Rainbow]);
}
