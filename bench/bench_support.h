// The set-up the mini-game benchmarks share: a folder of their own, the sample assets, the
// headless window and stepping the engine a frame at a time.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/minigame/GameData.h"
#include "core/FileUtils.h"
#include "platform/android/log.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/random.h"

namespace bench {

constexpr float kFrame = 1.0f / 60;

// Only fatal lines reach the terminal, so the timings are not the log's.
inline void quiet() { android::setStderrLevel(android::LOG_FATAL + 1); }

// A fresh folder "bench-<name>-XXXXXX" under TMPDIR (or /tmp), removed at exit; with `enter` it is
// the working folder too. One per program: the name is kept for the exit handler. Null when it
// could not be made or entered.
inline const char* tempFolder(const char* name, bool enter = true) {
    const char* tmp = std::getenv("TMPDIR");
    static std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-" + name + "-XXXXXX";
    static char* folder = &pattern[0];
    if (!mkdtemp(folder)) return nullptr;
    if (enter && chdir(folder) != 0) return nullptr;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    });
    return folder;
}

// The headless window the host draws into.
inline void window() {
    engine::Director* d = engine::Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(engine::GLView::createWithRect("bench", engine::Rect(0, 0, 720, 1280)));
}

// The games' design size, as their entry sets it.
inline void designSize() {
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(640, 1136,
                                                                              engine::ResolutionPolicy::FIXED_WIDTH);
}

#ifdef GAMEBOX_SOURCE_DIR
// tempFolder (entered) as the writable folder and the sample assets (assets/plim/) on the search
// path; false when the folder could not be made.
inline bool sampleFiles(const char* name) {
    const char* folder = tempFolder(name);
    if (!folder) return false;
    zelto::FileUtils::getInstance();   // the kit's file layer first: the engine's paths go to it
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(std::string(folder) + "/");
    files->addSearchPath(std::string(GAMEBOX_SOURCE_DIR) + "/assets/plim/");
    return true;
}

// A board game's start, once per program: quiet, sampleFiles, the window at the design size, a
// fresh record with the pieces' row placed and the sound off, the random numbers seeded. False
// when the folder could not be made.
inline bool boardGame(const char* name) {
    quiet();
    if (!sampleFiles(name)) return false;
    window();
    designSize();
    GameData* data = GameData::getInstance();
    data->dataReset();
    data->pieceRowY = 106;
    data->soundOn = false;
    platform::random::seed(7);
    return true;
}
#endif

inline void frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->mainLoop(kFrame);
}

// The scene run (or put in place of the running one) and its first two frames stepped.
inline void runScene(engine::Scene* scene) {
    engine::Director* d = engine::Director::getInstance();
    if (d->getRunningScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    frames(2);
}

}  // namespace bench
