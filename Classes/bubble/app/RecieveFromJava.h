// The invisible layer of each bubble shooter scene (loading screen, level map, play layer) that
// takes the Java side's messages ("Java_call_C") and the game's own purchases, changes the player
// data and tells the popup that ordered a product to finish its work. Main thread only.
#pragma once
#include <jni.h>

#include <string>

#include "Classes/bubble/ui/LayoutHooks.h"
#include "platform/engine/Scene.h"

namespace engine {
class Ref;
class RefString;
}  // namespace engine

class CCForbidLayer;

// The Java side's message entry (static native Tomtit.SendToGame(String)); any thread.
extern "C" JNIEXPORT void JNICALL Java_com_fennix_glowpoparcade_Tomtit_SendToGame(JNIEnv* env, jclass cls,
                                                                                  jstring message);

class RecieveFromJava : public engine::Layer {
public:
    static RecieveFromJava* create();
    ~RecieveFromJava() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // One message of the Java side: control messages first, then buySuccess with it.
    void receiveFromJava(engine::Ref* object);
    // Grants a product code on the newest receiver still alive; logged and ignored with none.
    static void buySuccess1(const std::string& code);
    void buySuccess(engine::RefString* text);

    // Grant steps, run as actions on the receiver.
    void Buy_Gold_Back_0();
    void Buy_Gold_Back_1();
    void Buy_Gold_Back_2();
    void Buy_Gold_Back_3();
    void Buy_Big_Gift();
    void Buy_Life();
    void Buy_Revive();
    void Buy_DoubleLife();
    void Buy_Item_Rainbow();
    void Buy_Item_Fire();
    void Buy_Item_Magic();
    void Buy_Red_Magic();
    void Buy_Yellow_Magic();
    void Buy_Blue_Magic();
    void Share_back_Online();
    void Share_back_Lock();
    void Share_Reward();
    void Exit_game();
    void Can_see_weixin_true();
    void Can_see_weixin_false();
    void Can_see_ward_true();
    void Can_see_ward_false();
    void Buy_Gold_Back_faile();   // unblocks touches
    void Buy_Gold_Back_true();    // blocks touches

    CCForbidLayer* getForbidLayer() const { return m_forbid; }

    // The newest receiver still alive, or null.
    static RecieveFromJava* instance;

protected:
    RecieveFromJava();

private:
    void grantGoldPack(int thousands, int packIndex);
    void grantBooster(int index);
    void potionBought();
    void later(float delay, void (RecieveFromJava::*step)());

    CCForbidLayer* m_forbid = nullptr;
};
