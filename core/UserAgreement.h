// The user-agreement pages, shown by the Java side, and whether the player accepted it.
#pragma once

namespace zelto {

class UserAgreement {
public:
    static bool open();   // the Java page's result; false without the Java side
    static void openByWeb();
    static void openNoCompany();
    static bool isAccepted();   // preference "UserAgreementAccept", false when absent
    static void accept();       // sets it and flushes the preferences
};

}  // namespace zelto
