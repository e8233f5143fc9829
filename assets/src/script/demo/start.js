// The demo game's start script: logs, reports an event and places the icon row.
log("demo: started as the main game " + qn.GameHelper.getGameMainStr());
qn.JDataTJManager.event2("demo_start", "sample");
qn.GameHelper.createMenuADLayer(0, 200);
// The sample has no scene of its own to show (the script API here builds none), so it hands the
// screen back to the main game rather than leaving that game's screen under its own search paths
// and design size.
if (qn.GameHelper.getCurrentSceneStr() != qn.GameHelper.getGameMainStr()) qn.GameHelper.backMain();
