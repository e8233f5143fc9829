// The 10x20 falling-block game's entry class (game flag "rowl"): entering starts the mini-game box
// and runs the game's own scene.
#pragma once
#include "Classes/HelperBase.h"

class rowlHelper : public jzelto::HelperBase {
public:
    static rowlHelper* getInstance();
    static jzelto::HelperBase* CreateObject() { return getInstance(); }
    jzelto::ClassInfo* GetClassInfo() const override { return &ms_classinfo; }
    void enterGame() override;

    static jzelto::ClassInfo ms_classinfo;

private:
    rowlHelper() = default;
};
