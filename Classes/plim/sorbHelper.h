// The candy level game's entry class (game flag "sorb"): entering starts the mini-game box and
// opens the candy level list as a scene of its own.
#pragma once
#include "Classes/HelperBase.h"

class sorbHelper : public jzelto::HelperBase {
public:
    static sorbHelper* getInstance();
    static jzelto::HelperBase* CreateObject() { return getInstance(); }
    jzelto::ClassInfo* GetClassInfo() const override { return &ms_classinfo; }
    void enterGame() override;

    static jzelto::ClassInfo ms_classinfo;

private:
    sorbHelper() = default;
};
