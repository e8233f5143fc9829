// The settings corner and the exit dialog: the switch pictures from the saved switches (across a
// rebuild and a new process), folding by the gear and the free area, taps that pass through while
// folded, the exit dialog opened once with its ads and the platform's exit flag, the dead panel of
// the play layer before its start, and the dialog's cancel and scale.
#include <gtest/gtest.h>

#include "Classes/bubble/map/ExitGame.h"
#include "Classes/bubble/ui/PBGameSet.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/GLView.h"
#include "tests/Classes/bubble/shop/shop_fixture.h"

namespace {

using namespace engine;
using shoptest::Shop;

std::string logoOf(PBGameSet* panel, const char* button) {
    auto* b = Shop::widget(panel, button);
    auto* logo = b ? dynamic_cast<ui::ImageView*>(b->getChildByName("Image_logo")) : nullptr;
    return logo ? logo->getFile() : "<none>";
}

bool journalHas(const std::string& method, const std::string& fragment) {
    for (const std::string& line : gbtest::journalLines())
        if (line.find(method) != std::string::npos && line.find(fragment) != std::string::npos) return true;
    return false;
}

class Settings : public Shop {
protected:
    // A panel on a host layer whose own listener counts the taps that reach it.
    PBGameSet* openPanel(const std::string& hostName = "Host") {
        host = enterHost(hostName);
        auto* below = TouchListener::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            ++reachedBelow;
            return true;
        };
        host->getEventDispatcher()->addListener(below, host);
        PBGameSet* panel = PBGameSet::create();
        host->addChild(panel);
        gbtest::frames(1);
        return panel;
    }
    void openFold(PBGameSet* panel) {
        tapOn(widget(panel, "Image_set_button"));
        gbtest::seconds(0.3);
    }
    Layer* host = nullptr;
    int reachedBelow = 0;
};

TEST_F(Settings, FirstInstallShowsMusicOffAndEffectsOn) {
    PBGameSet* panel = openPanel();
    EXPECT_EQ(logoOf(panel, "Button_music"), PBGameSet::kMusicOff);
    EXPECT_EQ(logoOf(panel, "Button_sound"), PBGameSet::kEffectsOn);
}

TEST_F(Settings, SwitchedMusicSurvivesARebuildAndANewProcess) {
    PBGameSet* panel = openPanel();
    openFold(panel);
    ASSERT_TRUE(tapOn(widget(panel, "Button_music")));
    ASSERT_TRUE(tapOn(widget(panel, "Button_sound")));
    EXPECT_EQ(logoOf(panel, "Button_music"), PBGameSet::kMusicOn);
    EXPECT_EQ(logoOf(panel, "Button_sound"), PBGameSet::kEffectsOff);
    EXPECT_TRUE(panel->isOpen());   // switching leaves the panel open
    PBGameSet* rebuilt = openPanel();
    EXPECT_EQ(logoOf(rebuilt, "Button_music"), PBGameSet::kMusicOn);
    EXPECT_EQ(logoOf(rebuilt, "Button_sound"), PBGameSet::kEffectsOff);
    openFold(rebuilt);
    ASSERT_TRUE(tapOn(widget(rebuilt, "Button_music")));   // and off again
    EXPECT_EQ(logoOf(rebuilt, "Button_music"), PBGameSet::kMusicOff);
    ASSERT_TRUE(tapOn(widget(rebuilt, "Button_music")));
    EXPECT_TRUE(device.rerun("Settings.SwitchesReadBack"));
}

// Started by Settings.SwitchedMusicSurvivesARebuildAndANewProcess.
TEST_F(Settings, SwitchesReadBack) {
    if (!gbtest::Device::isRerun()) GTEST_SKIP() << "started by Settings.SwitchedMusicSurvivesARebuildAndANewProcess";
    PBGameSet* panel = openPanel();
    EXPECT_EQ(logoOf(panel, "Button_music"), PBGameSet::kMusicOn);
    EXPECT_EQ(logoOf(panel, "Button_sound"), PBGameSet::kEffectsOff);
}

TEST_F(Settings, GearFoldsOutAndInAndTheFreeAreaPassesTapsOnlyWhileFolded) {
    PBGameSet* panel = openPanel();
    Node* fold = widget(panel, "Image_setButton_bg");
    const Vec2 free(100, 100);

    gbtest::tap(free);
    EXPECT_EQ(reachedBelow, 1);   // folded: the layout takes no touch

    openFold(panel);
    EXPECT_TRUE(panel->isOpen());
    EXPECT_FLOAT_EQ(fold->getScaleY(), 1);
    openFold(panel);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_FLOAT_EQ(fold->getScaleY(), 0);

    openFold(panel);
    gbtest::tap(free);   // open: the free area folds the panel and keeps the tap
    gbtest::seconds(0.3);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(reachedBelow, 1);
    gbtest::tap(free);
    EXPECT_EQ(reachedBelow, 2);
}

TEST_F(Settings, ExitOnTheMapOpensOneDialogWithItsAdsAndTheExitFlag) {
    startAds();
    holdVideos();
    PBGameSet* panel = openPanel("SelectLevel");
    openFold(panel);
    gbtest::clearJournal();
    gbtest::LogCapture log;
    ASSERT_TRUE(tapOn(widget(panel, "Button_exit")));
    gbtest::frames(1);
    Scene* scene = Director::getInstance()->getRunningScene();
    auto* dialog = dynamic_cast<ExitGame*>(scene->getChildByTag(PBGameSet::kExitTag));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), PBGameSet::kExitZOrder);
    // The dialog swallows taps beneath it; the exit button is reached through the same panel call.
    panel->touchButtonExit(nullptr, ui::TouchEventType::ENDED);
    gbtest::frames(1);
    int dialogs = 0;
    for (Node* child : scene->getChildren()) dialogs += dynamic_cast<ExitGame*>(child) ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(log.contains("ExitGame key: "));
    EXPECT_TRUE(journalHas("PayManagerNative.isExitGame", ""));
    EXPECT_EQ(opens("yuans").size(), 1u);
    EXPECT_EQ(opens("exit_game").size(), 1u);
}

// The panel's click: row 33 of the sample sound table.
static const char* const kClickFile = "sound/effect_33.mp3";

TEST_F(Settings, InPlayNothingReactsBeforeTheStartThenExitPauses) {
    GameLayer* play = enterPlay();
    ASSERT_NE(play, nullptr) << "the play layer cannot build the fixture level";
    auto* panel = dynamic_cast<PBGameSet*>(play->getChildByName("PBGameSet"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->inGame());
    EXPECT_FALSE(panel->canTouch());
    AudioEngine::getInstance()->clearCalls();
    ASSERT_TRUE(tapOn(widget(panel, "Image_set_button")));
    gbtest::seconds(0.3);
    EXPECT_FALSE(panel->isOpen());
    for (auto type : {ui::TouchEventType::BEGAN, ui::TouchEventType::ENDED}) {
        panel->touchButtonVoice(nullptr, type);
        panel->touchButtonEffect(nullptr, type);
        panel->touchButtonExit(nullptr, type);
    }
    EXPECT_EQ(effectsPlayed(kClickFile), 0);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByTag(PBGameSet::kExitTag), nullptr);
    EXPECT_EQ(logoOf(panel, "Button_music"), PBGameSet::kMusicOff);

    panel->setCannotouch(true);
    openFold(panel);
    EXPECT_TRUE(panel->isOpen());
    EXPECT_GT(effectsPlayed(kClickFile), 0);
    ASSERT_EQ(play->getChildByName("PauseLayer"), nullptr);
    ASSERT_TRUE(tapOn(widget(panel, "Button_exit")));
    gbtest::frames(1);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getChildByTag(PBGameSet::kExitTag), nullptr);
    Node* pause = play->getChildByName("PauseLayer");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getLocalZOrder(), 130);
}

// ---------------------------------------------------------------- exit dialog

TEST_F(Settings, CancelClosesTheNativeAdButNotTheExitAd) {
    startAds();
    holdVideos();
    Layer* below = enterHost();
    int reached = 0;
    auto* listener = TouchListener::create();
    listener->onTouchBegan = [&reached](Touch*, Event*) {
        ++reached;
        return true;
    };
    below->getEventDispatcher()->addListener(listener, below);
    Scene* scene = Director::getInstance()->getRunningScene();
    for (int round = 0; round < 2; ++round) {
        waitVideoReady();   // the native ad's item is loaded again
        gbtest::clearJournal();
        ExitGame* dialog = ExitGame::create();
        scene->addChild(dialog, ExitGame::kZOrder, ExitGame::kTag);
        gbtest::frames(1);
        EXPECT_EQ(opens("yuans").size(), 1u) << round;   // a fresh native ad each time
        // The first dialog's "exit_game" is still open, so the second one finds nothing to open.
        EXPECT_EQ(opens("exit_game").size(), round == 0 ? 1u : 0u) << round;
        gbtest::tap(Vec2(40, 40));   // beside the buttons: nothing beneath hears it
        EXPECT_EQ(reached, round) << round;
        gbtest::clearJournal();
        gbtest::LogCapture log;
        ASSERT_TRUE(tapOn(widget(dialog, "Button_cancel")));
        gbtest::frames(2);
        EXPECT_EQ(scene->getChildByTag(ExitGame::kTag), nullptr);
        EXPECT_EQ(live("ExitGame"), 0u);
        EXPECT_TRUE(log.contains("closeAd yuans")) << round;
        EXPECT_FALSE(log.contains("closeAd exit_game")) << round;
        for (const auto& c : gbtest::journalOf("com/libAD/ADManagerNative", "closeAd"))
            EXPECT_NE(shoptest::fieldOf(c.args.empty() ? "" : c.args[0], "code"), "c-plaque") << round;
        gbtest::tap(Vec2(40, 40));
        EXPECT_EQ(reached, round + 1) << round;
    }
}

TEST_F(Settings, DialogScalesByVisibleHeight) {
    GLView* view = Director::getInstance()->getOpenGLView();
    struct Case {
        float frameWidth, frameHeight, designHeight;
        float scale;
    };
    // The visible height is the design height, whatever the screen's own size.
    for (const Case& c : {Case{720, 1280, 1280, 1.0f}, Case{720, 960, 960, 0.75f}, Case{1080, 1920, 960, 0.75f},
                          Case{480, 800, 1600, 1.25f}}) {
        view->setFrameSize(c.frameWidth, c.frameHeight);
        view->setDesignResolutionSize(720, c.designHeight, ResolutionPolicy::EXACT_FIT);
        ExitGame* dialog = ExitGame::create();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FLOAT_EQ(dialog->getScale(), c.scale) << c.frameWidth << "x" << c.frameHeight << " " << c.designHeight;
    }
    view->setFrameSize(720, 1280);
    view->setDesignResolutionSize(720, 1280, ResolutionPolicy::EXACT_FIT);
}

}  // namespace
