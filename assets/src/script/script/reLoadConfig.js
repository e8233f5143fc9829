// Runs before every script game's start script.
log("reLoadConfig: scene " + qn.GameHelper.getCurrentSceneStr());
