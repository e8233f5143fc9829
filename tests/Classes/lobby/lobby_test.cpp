// The lobby scene: where its game buttons stand, what a game tap writes and starts, its ad
// rhythm, the settings fan and sound switch, the video buttons and the first-entry sign-in prompt.
#include "Classes/minigame/GameScene.h"
#include "Classes/minigame/ktTTFLabel.h"
#include "platform/engine/AudioEngine.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/effects/Skeleton.h"
#include "tests/Classes/lobby/lobby_fixture.h"

namespace {

using lobbytest::Lobby;

// Drives the lobby scene with taps and frames and checks what it shows, what it writes to the game
// record and which ad positions it opens. Values that the scene reads while it is built, such as
// the button order or the sound switch, are set in the record before enterLobby. Registered
// factories count the games started, and the ad layer's log lines tell which position was opened.
// The last test stacks many pages on the lobby and checks that leaving frees them.
const char* const kGameButtons[] = {"Button_dj", "Button_xl", "Button_ts", "Button_sorb", "Button_td"};

TEST_F(Lobby, ButtonOrderPlacesTheGameButtonsOrHidesThem) {
    // The values 1 to 5 stand for the buttons in the order of kGameButtons. The last one listed
    // stands at 0.218 of the height and each one before it 0.11 higher, so five buttons reach
    // 0.218 + 4 * 0.11 = 0.658. A button that is not listed is hidden. In {2, 5, 2} the final 2
    // decides, which puts Button_xl at 0.218 and not at 0.438.
    const struct {
        std::vector<int> order;
        std::map<std::string, double> at;   // visible ones, in parts of the visible height
    } cases[] = {
        {{1, 2, 3, 4, 5},
         {{"Button_dj", 0.658}, {"Button_xl", 0.548}, {"Button_ts", 0.438}, {"Button_sorb", 0.328}, {"Button_td", 0.218}}},
        {{3, 1}, {{"Button_ts", 0.328}, {"Button_dj", 0.218}}},
        {{}, {}},
        // A repeated value takes its last place.
        {{2, 5, 2}, {{"Button_xl", 0.218}, {"Button_td", 0.328}}},
    };
    for (const auto& c : cases) {
        GameData::getInstance()->buttonOrder = c.order;
        ASSERT_NE(enterLobby(), nullptr);
        const float h = engine::Director::getInstance()->getVisibleSize().height;
        for (const char* name : kGameButtons) {
            engine::Node* b = button(name);
            ASSERT_NE(b, nullptr) << name;
            auto it = c.at.find(name);
            EXPECT_EQ(b->isVisible(), it != c.at.end()) << name << " of " << c.order.size();
            if (it != c.at.end()) {
                EXPECT_NEAR(b->getPositionY() / h, it->second, 1e-4) << name;
            }
        }
    }
}

TEST_F(Lobby, FirstBuildListensForLevelWinLaterBuildsOpenGameOut) {
    startAllAds();
    GameData* data = GameData::getInstance();
    data->setUpSignInForTest(data->today, data->signCount());   // no sign-in prompt
    gbtest::LogCapture log;
    enterLobby();
    // The ad layer names each position it is asked to open.
    auto opened = [&](const char* position) { return log.contains(std::string("adPositionName = ") + position); };
    // With lobbyEntries at 0 the build opens no game_out and raises the count to 1. The second
    // build below finds 1 and opens it.
    EXPECT_FALSE(opened("game_out"));
    EXPECT_EQ(GameData::getInstance()->lobbyEntries, 1);
    // The listener hands the falling game its touch back when the interstitial closes.
    GameData::getInstance()->gameType = GameData::kFalling;
    registerGame(GameData::kFalling);
    // The game scene has replaced the lobby by now, so the listener set up by the first build has
    // to work without that lobby.
    gbtest::enterScene(GameScene::createScene());
    // Blocked by hand, so that only the listener can explain the open state seen below.
    manage->setTouchState(TOUCH_BLOCKED);
    gbtest::clearJournal();
    gbtest::setBehaviour("ad.open", "0");
    zelto::ad::ADManager::openAd("level_win");
    EXPECT_TRUE(waitFor([&] { return manage->getTouchState() == TOUCH_OPEN; }));

    platform::testing::advanceSeconds(5);   // past the interstitials' interval
    // A new capture, so that lines logged before the second entry cannot satisfy the check.
    gbtest::LogCapture later;
    enterLobby();
    EXPECT_EQ(GameData::getInstance()->lobbyEntries, 2);
    EXPECT_TRUE(later.contains("adPositionName = game_out"));
}

TEST_F(Lobby, AGameTapStartsItsGameOnceAndWritesItsType) {
    // Only the falling game writes a control mode, 2; the other two leave the 0 set before the
    // tap.
    const struct {
        const char* button;
        int type;
        int controlMode;
    } cases[] = {{"Button_dj", GameData::kStart, 0}, {"Button_td", GameData::kOnezero, 0},
                 {"Button_ts", GameData::kFalling, 2}};
    for (const auto& c : cases) {
        // The counts belong to the fixture and would otherwise carry over from one row to the
        // next.
        started.clear();
        registerGame(c.type);
        GameData::getInstance()->controlMode = 0;
        // 99 is the type of no row, so a matching type afterwards must come from the tap.
        GameData::getInstance()->gameType = 99;
        enterLobby();
        ASSERT_TRUE(tapLobby(c.button)) << c.button;
        // The first tap closes this latch. The lobby is still on screen until the scene changes,
        // and without the latch a second tap could start the game twice.
        EXPECT_FALSE(lobby()->startOpen()) << c.button;
        // A second tap before the scene changes does nothing.
        ASSERT_TRUE(tapLobby(c.button)) << c.button;
        gbtest::frames(2);
        EXPECT_EQ(started[c.type], 1) << c.button;
        EXPECT_EQ(GameData::getInstance()->gameType, c.type) << c.button;
        EXPECT_EQ(GameData::getInstance()->controlMode, c.controlMode) << c.button;
        EXPECT_EQ(lobby(), nullptr) << c.button;
        EXPECT_NE(host(), nullptr) << c.button;
    }
}

TEST_F(Lobby, AGameNotInTheBuildLeavesTheLobbyLive) {
    enterLobby();
    gbtest::LogCapture log;
    ASSERT_TRUE(tapLobby("Button_xl"));   // the 10x20 game registers no scene here
    gbtest::frames(2);
    ASSERT_NE(lobby(), nullptr);
    // The failed start has to open the latch again, or no other game could be started from this
    // lobby.
    EXPECT_TRUE(lobby()->startOpen());
    EXPECT_TRUE(log.contains("not in this build"));
    // Once registered, the same button hands over to the game's own scene.
    int built = 0;
    // This kind of factory supplies a whole scene, unlike registerGame, whose factory supplies
    // only the manager that the host scene runs.
    GameScene::registerSceneFactory(GameData::kTetris, [&built] {
        ++built;
        return engine::Scene::create();
    });
    ASSERT_TRUE(tapLobby("Button_xl"));
    gbtest::frames(1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(lobby(), nullptr);
}

TEST_F(Lobby, TheTickClearedStopsGamesButNotTheLevelList) {
    registerGame(GameData::kStart);
    // The flag makes the agreement panel show. It is saved too, because reread below loads the
    // record from storage.
    GameData::getInstance()->showAgreement = true;
    GameData::getInstance()->dataSave();
    int lists = 0;
    MainScene::setLevelListFactory([&lists] {
        ++lists;
        return engine::Layer::create();
    });
    enterLobby();
    engine::Node* tick = part("XieYi")->getChildByName("xiyi_5");
    ASSERT_TRUE(part("XieYi")->isVisible());
    ASSERT_TRUE(tapLobby("Button_xiyi_4"));
    EXPECT_FALSE(lobby()->tickOn());
    EXPECT_FALSE(tick->isVisible());
    ASSERT_TRUE(tapLobby("Button_dj"));
    gbtest::frames(1);
    EXPECT_EQ(toastText(), ktTTFLabel::getStringByKey("xieyi"));
    // Guards the check above, which would also pass if the lookup had no text and handed back the
    // key.
    EXPECT_NE(toastText(), "xieyi") << "the dictionary has the text";
    ASSERT_NE(lobby(), nullptr);
    // The refused start leaves the latch open, so the same button works once the tick is back.
    EXPECT_TRUE(lobby()->startOpen());
    EXPECT_EQ(started[GameData::kStart], 0);
    EXPECT_EQ(GameData::getInstance()->gameType, GameData::kStart);   // written before the tick test
    EXPECT_TRUE(reread()->showAgreement);

    // The level list opens although the tick is still cleared, and it does not close the start
    // latch.
    ASSERT_TRUE(tapLobby("Button_sorb"));
    EXPECT_EQ(lists, 1);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getLocalZOrder(), 100);
    EXPECT_TRUE(lobby()->startOpen());
    // The list is taken down so that it does not stand over the buttons tapped next.
    popup()->removeFromParent();

    // The tick set again: the start clears the agreement flag and saves it.
    ASSERT_TRUE(tapLobby("Button_xiyi_4"));
    EXPECT_TRUE(tick->isVisible());
    ASSERT_TRUE(tapLobby("Button_dj"));
    gbtest::frames(1);
    EXPECT_EQ(started[GameData::kStart], 1);
    // Read back from storage, so clearing the flag in memory alone would not pass.
    EXPECT_FALSE(reread()->showAgreement);
}

TEST_F(Lobby, GameInOpensOnlyWhenTheGamesGuideIsDone) {
    startAllAds();
    // The interstitial opens for Button_dj and Button_td once the guide is done. Button_ts opens
    // none even then.
    const struct {
        const char* button;
        int type;
        bool guideDone;
        bool interstitial;
    } cases[] = {{"Button_dj", GameData::kStart, false, false}, {"Button_dj", GameData::kStart, true, true},
                 {"Button_td", GameData::kOnezero, false, false}, {"Button_td", GameData::kOnezero, true, true},
                 {"Button_ts", GameData::kFalling, true, false}};
    for (const auto& c : cases) {
        GameData* data = GameData::getInstance();
        data->startData.guideDone = c.guideDone;
        data->onezeroData.guideDone = c.guideDone;
        data->tetrisData.guideDone = c.guideDone;
        data->setUpSignInForTest(data->today, data->signCount());
        // Each row counts as a first entry, so the build itself opens no game_out interstitial.
        data->lobbyEntries = 0;
        registerGame(c.type);
        enterLobby();
        platform::testing::advanceSeconds(5);   // past the interstitials' interval
        // Capturing starts after the lobby is built, so only what the tap causes is searched.
        gbtest::LogCapture log;
        ASSERT_TRUE(tapLobby(c.button));
        gbtest::frames(3);
        const bool opened = log.contains("adPositionName = game_in");
        EXPECT_EQ(opened, c.interstitial) << c.button << " guide " << c.guideDone;
    }
}

TEST_F(Lobby, TheFanSpreadsAndFolds) {
    enterLobby();
    engine::Node* fan = part("node");
    ASSERT_NE(fan, nullptr);
    engine::Node* help = fan->getChildByName("Button_help");
    engine::Node* sound = fan->getChildByName("Button_sound1");
    engine::Node* soundOff = fan->getChildByName("Button_sound2");
    EXPECT_EQ(help->getPosition(), engine::Vec2(0, 0));
    ASSERT_TRUE(tapLobby("Button_set"));
    EXPECT_TRUE(lobby()->fanOpen());
    gbtest::seconds(0.3);
    // The help button moves up by 90 and the sound buttons by 180. Those two share one place
    // because they are the two faces of one switch, and just one of them shows.
    EXPECT_EQ(help->getPosition(), engine::Vec2(0, 90));
    EXPECT_EQ(sound->getPosition(), engine::Vec2(0, 180));
    EXPECT_EQ(soundOff->getPosition(), engine::Vec2(0, 180));
    ASSERT_TRUE(tapLobby("Button_set"));
    EXPECT_FALSE(lobby()->fanOpen());
    // The fold is given a full second, longer than the 0.3 allowed for the spread, before the
    // buttons must be back at the origin.
    gbtest::seconds(1.0);
    for (engine::Node* b : {help, sound, soundOff}) EXPECT_EQ(b->getPosition(), engine::Vec2(0, 0)) << b->getName();
}

TEST_F(Lobby, SoundSwitchFollowsTheRecordAndSaves) {
    // Set before the lobby is built: the record decides which sound button shows and whether music
    // starts, so the music path is still empty below.
    GameData::getInstance()->soundOn = false;
    enterLobby();
    engine::Node* on = button("Button_sound1");
    engine::Node* off = button("Button_sound2");
    EXPECT_FALSE(on->isVisible());
    EXPECT_TRUE(off->isVisible());
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    EXPECT_EQ(audio->getBackgroundMusicPath(), "");
    // 7 switches the sound on and 6 switches it off. The callback is called directly, so the fan
    // need not be spread first.
    lobby()->btCb(7);
    EXPECT_TRUE(on->isVisible());
    EXPECT_FALSE(off->isVisible());
    EXPECT_EQ(audio->getBackgroundMusicPath(), "video/music.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // reread replaces the record with the saved one, so the second switch works on a record just
    // loaded with the sound on.
    EXPECT_TRUE(reread()->soundOn);
    lobby()->btCb(6);
    EXPECT_FALSE(on->isVisible());
    EXPECT_TRUE(off->isVisible());
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FALSE(reread()->soundOn);
}

TEST_F(Lobby, VideoButtonsFollowTheirPositions) {
    startAllAds();
    GameData::getInstance()->setUpSignInForTest(GameData::getInstance()->today, GameData::getInstance()->signCount());
    enterLobby();
    engine::Node* video = button("Button_mfzs");
    engine::Node* wheel = button("Button_turn");
    // startAllAds does not wait for this position, so the test has to.
    ASSERT_TRUE(waitFor([&] { return zelto::ad::ADManager::isAdReady("rotary_mfzs", "video"); }));
    gbtest::seconds(1.1);
    EXPECT_TRUE(video->isVisible());
    EXPECT_TRUE(wheel->isVisible());
    // Both videos opening (answers held): neither position is ready now.
    gbtest::setBehaviour("device.hold", "1");
    // While the answers are held the videos stay open and their positions are not ready, which
    // gives a steady state to check the buttons in.
    zelto::ad::ADManager::openAd("home_mfzs");
    zelto::ad::ADManager::openAd("rotary_mfzs");
    gbtest::frames(2);
    EXPECT_FALSE(zelto::ad::ADManager::isAdReady("home_mfzs", "video"));
    EXPECT_FALSE(video->isVisible()) << "follows home_mfzs";
    EXPECT_TRUE(wheel->isVisible()) << "stays once shown";
    gbtest::setBehaviour("device.hold", "0");
    // With the answers released the video becomes ready again and the button returns by itself,
    // without a new entry.
    EXPECT_TRUE(waitFor([&] { return video->isVisible(); }));
    // Ten finished lobby videos today: the button stays away.
    GameData::getInstance()->lobbyVideoCount = MainScene::kDailyVideos;
    // One frame is enough, so the daily limit is applied while the lobby runs and not only when it
    // is built.
    gbtest::frames(1);
    EXPECT_FALSE(video->isVisible());
}

TEST_F(Lobby, MusicPausesEveryFrameAVideoIsOpen) {
    enterLobby();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    ASSERT_TRUE(audio->isBackgroundMusicPlaying());
    // False stands for an open video, true for none.
    PayScene::_adVideo = false;
    gbtest::frames(1);
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    // Pausing only once, when the video opens, would let this resumed music play on under it. The
    // pause has to be repeated in every frame.
    audio->resumeBackgroundMusic();   // something else starts it again
    gbtest::frames(1);
    EXPECT_TRUE(audio->isBackgroundMusicPaused());
    // Clearing the state resumes the music within a frame, with no other call needed.
    PayScene::_adVideo = true;
    gbtest::frames(1);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(Lobby, SignInPromptOnTheFirstEntryOnly) {
    // The prompt needs all three: not signed in today, no popup open and no earlier entry. Each of
    // the last three rows breaks just one of them.
    const struct {
        const char* what;
        bool signedToday;
        bool popupOpen;
        int entriesBefore;
        bool prompt;
    } cases[] = {{"unsigned", false, false, 0, true},
                 {"signed", true, false, 0, false},
                 {"under a popup", false, true, 0, false},
                 {"second entry", false, false, 1, false}};
    for (const auto& c : cases) {
        GameData* data = GameData::getInstance();
        data->lobbyEntries = c.entriesBefore;
        // The first argument is the day of the last sign-in, so today counts as signed and
        // yesterday as not signed.
        data->setUpSignInForTest(c.signedToday ? data->today : data->today - 1, data->signCount());
        enterLobby();
        engine::Node* other = nullptr;
        if (c.popupOpen) {
            other = engine::Layer::create();
            // Added after the lobby is built but before the prompt is due, so the lobby has to
            // look for a popup at that later moment. Tag 100 is what marks a node as one.
            engine::Director::getInstance()->getRunningScene()->addChild(other, 100, 100);
        }
        // The two checks, at 1.9 and 2.1 seconds, enclose the moment the prompt appears.
        gbtest::seconds(1.9);
        EXPECT_EQ(page("dailypage"), nullptr) << c.what;
        gbtest::seconds(0.2);
        EXPECT_EQ(page("dailypage") != nullptr, c.prompt) << c.what;
        if (other) other->removeFromParent();
    }
}

TEST_F(Lobby, LeavingTheLobbyAndItsPagesLeavesNothing) {
    GameData::getInstance()->setUpSignInForTest(GameData::getInstance()->today - 1, GameData::getInstance()->signCount());
    enterLobby();
    PayScene* pages = PayScene::getInstance();
    pages->dailyClick();
    pages->help();
    pages->getReward(2, 1);
    pages->turnTip();
    pages->turnTipReward();
    pages->aboutus();
    pages->rankRoot();
    pages->firstTip();
    pages->starPage();
    pages->prefFreeDiamond();
    pages->cubeGift();
    pages->dailyClickTip(3, 2, -1, -1);
    pages->yanhua(lobby());
    pages->turnAddDiamond(lobby(), 12, engine::Vec2(100, 100));
    // Lets the pages and flights get under way, so that the scene is left with animations still
    // running.
    gbtest::frames(5);
    gbtest::enterScene(engine::Scene::create());
    gbtest::frames(3);
    // The ledger counts live objects. A page, callback or action that still held a reference after
    // the scene change would keep one of these counts above 0.
    EXPECT_EQ(engine::ledger::count<MainScene>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::LayerColor>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::SkeletonNode>(), 0u);
    EXPECT_EQ(engine::ledger::count<engine::Sprite>(), 0u);
}

}  // namespace
