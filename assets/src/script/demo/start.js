// The demo game's start script: logs, reports an event and places the icon row.
log("demo: started as the main game " + qn.GameHelper.getGameMainStr());
qn.JDataTJManager.event2("demo_start", "sample");
qn.GameHelper.createMenuADLayer(0, 200);
