// The 8x8 puzzle's entry class (game flag "quboxxx"): entering starts the mini-game box and runs
// the host scene on the 8x8 puzzle.
#pragma once
#include "Classes/HelperBase.h"

class quboxxxHelper : public jzelto::HelperBase {
public:
    static quboxxxHelper* getInstance();
    static jzelto::HelperBase* CreateObject() { return getInstance(); }
    jzelto::ClassInfo* GetClassInfo() const override { return &ms_classinfo; }
    void enterGame() override;

    static jzelto::ClassInfo ms_classinfo;

private:
    quboxxxHelper() = default;
};
