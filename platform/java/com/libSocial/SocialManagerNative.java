package com.libSocial;

import gamebox.device.Behaviour;
import gamebox.device.Journal;

/**
 * The social module's Java side. Behaviours: "social.agent.N" (whether the social platform of
 * type N is usable; for type 1, WeChat, "social.wechatInstalled" as well; default false).
 */
public final class SocialManagerNative {
    private SocialManagerNative() {}

    public static void init() {
        Journal.here();
    }

    public static boolean isSupportSocialAgent(int type) {
        Journal.here(type);
        boolean fallback = type == 1 && Behaviour.getBool("social.wechatInstalled", false);
        return Behaviour.getBool("social.agent." + type, fallback);
    }

    public static void launchMiniProgram(int type, String programId, String path) {
        Journal.here(type, programId, path);
    }
}
