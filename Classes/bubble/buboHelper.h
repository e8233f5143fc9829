// The bubble shooter's entry class: entering the game sets its design resolution, tells the kit
// the game's name, starts the player data and the ad policy, and shows the start screen.
#pragma once
#include "Classes/HelperBase.h"

class buboHelper : public jzelto::HelperBase {
public:
    static buboHelper* getInstance();
    static jzelto::HelperBase* CreateObject() { return getInstance(); }
    jzelto::ClassInfo* GetClassInfo() const override { return &ms_classinfo; }
    void enterGame() override;

    static jzelto::ClassInfo ms_classinfo;

private:
    buboHelper() = default;
};
