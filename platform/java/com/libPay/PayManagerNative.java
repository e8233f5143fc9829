package com.libPay;

import gamebox.device.Behaviour;
import gamebox.device.Journal;
import java.util.HashMap;

/**
 * The payment module's Java side. Behaviours: "pay.defaultPayType" (default 1), "pay.payTypes"
 * ("1,6"; default: the default pay type), "pay.operator", "pay.marketType", "pay.buttonType",
 * "pay.moreGame", "pay.exitGame", "pay.exitConfirm" (the exit dialog confirms), "pay.openMarket"
 * (default true), "pay.fees.N" (the fee table of pay type N inserted at init, as
 * "id:price:code:desc[:giftCoinPercent[:purchaseType]]" entries separated by ";"), "pay.result"
 * ("paid", "failed", "cancelled" or "none": how an order ends; default paid), "pay.tradeId",
 * "pay.reason", "pay.reasonCode". Answers arrive later on the device thread.
 */
public final class PayManagerNative {
    private static int trades = 0;

    private PayManagerNative() {}

    public static void init() {
        Journal.here();
        java.util.Set<Integer> types = new java.util.LinkedHashSet<>();
        for (int type : getPayTypesQuietly()) types.add(type);
        for (int type : types) {
            final String fees = Behaviour.get("pay.fees." + type, null);
            if (fees != null) Behaviour.later(new FeeTable(type, fees));
        }
    }

    /** A fee table the device inserts after init; a class rather than a lambda, as init runs in the launch. */
    private static final class FeeTable implements Runnable {
        private final int payType;
        private final String fees;

        FeeTable(int payType, String fees) {
            this.payType = payType;
            this.fees = fees;
        }

        @Override
        public void run() {
            insertFees(payType, fees);
        }
    }

    public static int getPayOperator() {
        Journal.here();
        return Behaviour.getInt("pay.operator", 0);
    }

    public static int getMarketType() {
        Journal.here();
        return Behaviour.getInt("pay.marketType", 0);
    }

    public static int getDefaultPayType() {
        Journal.here();
        return Behaviour.getInt("pay.defaultPayType", 1);
    }

    public static int[] getDefaultPayTypes() {
        Journal.here();
        return getPayTypesQuietly();
    }

    private static int[] getPayTypesQuietly() {
        String v = Behaviour.get("pay.payTypes", null);
        if (v == null || v.trim().isEmpty()) return new int[] {Behaviour.getInt("pay.defaultPayType", 1)};
        String[] parts = v.split(",");
        int[] out = new int[parts.length];
        for (int i = 0; i < parts.length; i++) out[i] = Integer.parseInt(parts[i].trim());
        return out;
    }

    public static void orderPay(HashMap<String, String> params) {
        Journal.here(params);
        String how = Behaviour.get("pay.result", "paid");
        if (how.equals("none")) return;
        final HashMap<String, String> result = new HashMap<>(params);
        result.put("payResult", how.equals("paid") ? "0" : how.equals("cancelled") ? "2" : "1");
        result.put("tradeId", Behaviour.get("pay.tradeId", "T" + nextTrade()));
        result.put("reason", Behaviour.get("pay.reason", how));
        result.put("reasonCode", Behaviour.get("pay.reasonCode", ""));
        Behaviour.later(() -> nativeOnPayResult(result));
    }

    private static synchronized int nextTrade() {
        return ++trades;
    }

    public static boolean isMoreGame() {
        Journal.here();
        return Behaviour.getBool("pay.moreGame", false);
    }

    public static void openMoreGame() {
        Journal.here();
    }

    public static boolean isExitGame() {
        Journal.here();
        return Behaviour.getBool("pay.exitGame", false);
    }

    public static void openExitGame() {
        Journal.here();
        if (Behaviour.getBool("pay.exitConfirm", false)) Behaviour.later(PayManagerNative::nativeOnGameExit);
    }

    public static int getButtonType(int id) {
        Journal.here(id);
        return Behaviour.getInt("pay.buttonType." + id, Behaviour.getInt("pay.buttonType", 0));
    }

    public static boolean openMarket(String target) {
        Journal.here(target);
        return Behaviour.getBool("pay.openMarket", true);
    }

    /** The device inserts a fee table (also callable from the runner); see "pay.fees.N". */
    public static void insertFees(int payType, String fees) {
        java.util.List<HashMap<String, String>> items = new java.util.ArrayList<>();
        for (String entry : fees.split(";")) {
            if (entry.trim().isEmpty()) continue;
            String[] f = entry.split(":", -1);
            HashMap<String, String> item = new HashMap<>();
            item.put("id", f[0].trim());
            if (f.length > 1) item.put("price", f[1].trim());
            if (f.length > 2) item.put("code", f[2]);
            if (f.length > 3) item.put("desc", f[3]);
            if (f.length > 4) item.put("giftCoinPercent", f[4].trim());
            if (f.length > 5) item.put("purchaseType", f[5].trim());
            items.add(item);
        }
        HashMap<String, String> values = new HashMap<>();
        values.put("payType", Integer.toString(payType));
        @SuppressWarnings("unchecked")
        HashMap<String, String>[] array = items.toArray(new HashMap[0]);
        nativeInsertFeeInfo(payType, values, array);
    }

    /** The device withdraws the fee table of a pay type. */
    public static void removeFees(int payType) {
        nativeRemoveFeeInfo(payType);
    }

    public static native void nativeInsertFeeInfo(int payType, HashMap<String, String> values,
            HashMap<String, String>[] items);

    public static native void nativeRemoveFeeInfo(int payType);

    public static native void nativeOnPayResult(HashMap<String, String> result);

    public static native void nativeOnGameExit();
}
