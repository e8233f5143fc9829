// The tap-to-pop game's entry class (game flag "plim"): entering starts the mini-game box and
// runs the host scene on the tap-to-pop game.
#pragma once
#include "Classes/HelperBase.h"

class plimHelper : public jzelto::HelperBase {
public:
    static plimHelper* getInstance();
    static jzelto::HelperBase* CreateObject() { return getInstance(); }
    jzelto::ClassInfo* GetClassInfo() const override { return &ms_classinfo; }
    void enterGame() override;

    static jzelto::ClassInfo ms_classinfo;

private:
    plimHelper() = default;
};
